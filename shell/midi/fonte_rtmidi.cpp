#include <shell/midi/fonte_rtmidi.h>

#include <jack/jack.h>
#include <rtmidi/RtMidi.h>
#include <unistd.h>

#include <mutex>

namespace midi {

namespace {

constexpr char k_cliente[] = "PRISMOTRON";

// RtMidi reports through this instead of printing or throwing: a port that vanished between
// listing and opening is an ordinary event here.
void sem_eco(RtMidiError::Type, const std::string&, void*) {}

// libjack prints a paragraph for every failed connection attempt; looking for a server once a
// second on a machine without one must stay quiet.
void silenciar_jack() {
    static std::once_flag uma_vez;
    std::call_once(uma_vez, [] {
        jack_set_error_function([](const char*) {});
        jack_set_info_function([](const char*) {});
    });
}

bool jack_no_ar() {
    jack_status_t status{};
    jack_client_t* c = jack_client_open("prismotron-sonda", JackNoStartServer, &status);
    if (!c) return false;
    jack_client_close(c);
    return true;
}

std::unique_ptr<RtMidiIn> novo_cliente(int api) {
    auto in = std::make_unique<RtMidiIn>(static_cast<RtMidi::Api>(api), k_cliente);
    in->setErrorCallback(&sem_eco);
    return in;
}

class PortaRtMidi : public PortaAberta {
public:
    PortaRtMidi(std::unique_ptr<RtMidiIn> in, std::unique_ptr<AoReceber> ao_receber)
        : in_(std::move(in)), ao_receber_(std::move(ao_receber)) {}
    ~PortaRtMidi() override {
        in_->cancelCallback();
        in_->closePort();
    }

    static void trampolim(double, std::vector<unsigned char>* msg, void* dados) {
        if (msg && !msg->empty()) (*static_cast<AoReceber*>(dados))(msg->data(), msg->size());
    }

private:
    std::unique_ptr<RtMidiIn> in_;
    std::unique_ptr<AoReceber> ao_receber_;
};

}  // namespace

FonteRtMidi::FonteRtMidi() { silenciar_jack(); }

FonteRtMidi::~FonteRtMidi() {
    varredor_.reset();
    if (vigia_) jack_client_close(vigia_);
}

void FonteRtMidi::vigiar_jack() {
    jack_status_t status{};
    vigia_ = jack_client_open("prismotron-vigia", JackNoStartServer, &status);
    if (!vigia_) return;
    // called on libjack's own thread when the server quits or drops this client
    jack_on_shutdown(
        vigia_, [](void* caiu) { static_cast<std::atomic<bool>*>(caiu)->store(true); }, &jack_caiu_);
    if (jack_activate(vigia_) != 0) {
        jack_client_close(vigia_);
        vigia_ = nullptr;
    }
}

// The JACK server is gone: its clients are dead, and a new server needs new ones.
void FonteRtMidi::esquecer_api() {
    varredor_.reset();
    api_.reset();
    if (vigia_) jack_client_close(vigia_);
    vigia_ = nullptr;
    jack_caiu_ = false;
}

bool FonteRtMidi::escolher_api() {
    if (jack_caiu_) {
        // this scan lists nothing, so every port of the old server is closed before a new
        // server's ports of the same names are opened at the next one
        esquecer_api();
        return false;
    }
    if (varredor_) return true;
    std::vector<int> candidatas;
    if (::access("/dev/snd/seq", R_OK | W_OK) == 0) candidatas.push_back(RtMidi::LINUX_ALSA);
    if (jack_no_ar()) candidatas.push_back(RtMidi::UNIX_JACK);
    for (int api : candidatas) {
        try {
            varredor_ = novo_cliente(api);
            api_ = api;
            if (api == RtMidi::UNIX_JACK) vigiar_jack();
            return true;
        } catch (const RtMidiError&) {
            varredor_.reset();
        }
    }
    return false;
}

std::vector<std::string> FonteRtMidi::listar() {
    std::vector<std::string> nomes;
    if (!escolher_api()) return nomes;
    try {
        const unsigned n = varredor_->getPortCount();
        for (unsigned i = 0; i < n; ++i) {
            std::string nome = varredor_->getPortName(i);
            if (!nome.empty()) nomes.push_back(std::move(nome));
        }
    } catch (const RtMidiError&) {
        nomes.clear();
    }
    return nomes;
}

std::unique_ptr<PortaAberta> FonteRtMidi::abrir(const std::string& nome, AoReceber ao_receber) {
    if (!api_) return nullptr;
    try {
        auto in = novo_cliente(*api_);
        const unsigned n = in->getPortCount();
        for (unsigned i = 0; i < n; ++i) {
            if (in->getPortName(i) != nome) continue;
            auto destino = std::make_unique<AoReceber>(std::move(ao_receber));
            in->ignoreTypes(/*sysex=*/true, /*clock=*/true, /*active sensing=*/true);
            in->setCallback(&PortaRtMidi::trampolim, destino.get());
            in->openPort(i, "entrada");
            if (!in->isPortOpen()) return nullptr;
            return std::make_unique<PortaRtMidi>(std::move(in), std::move(destino));
        }
    } catch (const RtMidiError&) {
    }
    return nullptr;
}

}  // namespace midi
