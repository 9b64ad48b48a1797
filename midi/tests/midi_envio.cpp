// A MIDI source on JACK for the end-to-end tests and the latency benchmark. Reads one command
// per line and answers "ok" (or "erro: ...") when it is done:
//   abrir NOME                       a virtual output port named NOME (client "fonte-teste")
//   fechar                           closes the port again: the controller is unplugged
//   enviar B0 07 0A                  one message, bytes in hex
//   rajada N STATUS D1 ULTIMO        N control values on STATUS/D1, cycling, the last one ULTIMO
//   medir N INTERVALO_MS STATUS D1   N values 1,2,..127,1.. spaced out; prints "enviado I VALOR US"
//                                    (wall clock, microseconds) for each, and "eco I US" when the
//                                    same message comes back to a bare RtMidi input of its own
#include <rtmidi/RtMidi.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

long long agora_us() {
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

std::mutex saida;
void dizer(const std::string& linha) {
    std::lock_guard l(saida);
    std::cout << linha << std::endl;
}

struct Eco {
    int recebidos = 0;
};

void ao_ecoar(double, std::vector<unsigned char>*, void* dados) {
    auto* eco = static_cast<Eco*>(dados);
    dizer("eco " + std::to_string(eco->recebidos++) + " " + std::to_string(agora_us()));
}

}  // namespace

int main() {
    std::unique_ptr<RtMidiOut> saida_midi;
    std::string nome_porta;
    std::string linha;
    while (std::getline(std::cin, linha)) {
        std::istringstream in(linha);
        std::string cmd;
        in >> cmd;
        try {
            if (cmd == "abrir") {
                in >> nome_porta;
                if (!saida_midi) saida_midi = std::make_unique<RtMidiOut>(RtMidi::UNIX_JACK, "fonte-teste");
                saida_midi->openVirtualPort(nome_porta);
            } else if (cmd == "fechar") {
                // Only the port goes away, as when a controller is unplugged. Closing the whole
                // JACK client right after a burst could hang for good on a loaded machine, and a
                // new client could not take the name "fonte-teste" back at once.
                if (saida_midi) saida_midi->closePort();
            } else if (cmd == "enviar") {
                std::vector<unsigned char> msg;
                unsigned b;
                while (in >> std::hex >> b) msg.push_back(static_cast<unsigned char>(b));
                saida_midi->sendMessage(&msg);
            } else if (cmd == "rajada") {
                unsigned n, status, d1, ultimo;
                in >> n >> std::hex >> status >> d1 >> std::dec >> ultimo;
                for (unsigned i = 0; i < n; ++i) {
                    std::vector<unsigned char> msg = {static_cast<unsigned char>(status),
                                                      static_cast<unsigned char>(d1),
                                                      static_cast<unsigned char>(i + 1 == n ? ultimo : i % 128)};
                    saida_midi->sendMessage(&msg);
                }
            } else if (cmd == "medir") {
                unsigned n, intervalo, status, d1;
                in >> n >> intervalo >> std::hex >> status >> d1;
                Eco eco;
                RtMidiIn entrada(RtMidi::UNIX_JACK, "fonte-teste-eco");
                for (unsigned i = 0; i < entrada.getPortCount(); ++i)
                    if (entrada.getPortName(i) == "fonte-teste:" + nome_porta) {
                        entrada.setCallback(&ao_ecoar, &eco);
                        entrada.openPort(i, "eco");
                    }
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                for (unsigned i = 0; i < n; ++i) {
                    const unsigned char valor = static_cast<unsigned char>(i % 127 + 1);
                    std::vector<unsigned char> msg = {static_cast<unsigned char>(status),
                                                      static_cast<unsigned char>(d1), valor};
                    dizer("enviado " + std::to_string(i) + " " + std::to_string(valor) + " " +
                          std::to_string(agora_us()));
                    saida_midi->sendMessage(&msg);
                    std::this_thread::sleep_for(std::chrono::milliseconds(intervalo));
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                entrada.cancelCallback();
            } else {
                dizer("erro: comando desconhecido " + cmd);
                continue;
            }
            dizer("ok");
        } catch (const std::exception& e) {
            dizer(std::string("erro: ") + e.what());
        }
    }
}
