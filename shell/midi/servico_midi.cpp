/*
 * Follows MIDI inputs and hands them to the pages. varrer lists the source's ports, opens new
 * ones, closes those that went away and announces the list to the shared Nucleo. Port callbacks
 * push messages into Nucleo's queues under its mutex, and at most one drenar at a time is posted
 * through na_gui to the GUI thread, which emits midi:entradas and midi:mensagens. Nucleo is
 * shared, so a posted delivery keeps it alive past the service; the destructor stops the scanning
 * thread, closes the ports and then marks Nucleo inactive.
 */
#include <shell/midi/servico_midi.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <deque>
#include <exception>
#include <iostream>
#include <optional>
#include <regex>

namespace midi {

bool porta_de_eco(const std::string& nome) {
    // Case-insensitive and on word boundaries; varrer drops every port whose name matches.
    static const std::regex eco(R"(\bthrough\b)", std::regex::icase);
    return std::regex_search(nome, eco);
}

std::string nome_para_exibir(const std::string& nome) {
    // Removes a trailing " client:port" pair such as " 20:0", so "Teclado 20:0" shows as
    // "Teclado".
    static const std::regex sufixo_alsa(R"( \d+:\d+$)");
    return std::regex_replace(nome, sufixo_alsa, "");
}

struct ServicoMidi::Nucleo : std::enable_shared_from_this<Nucleo> {
    struct Mensagem {
        std::uint32_t porta;
        std::uint8_t tamanho;
        std::array<std::uint8_t, 3> dados;  // channel messages; system-exclusive is not asked for
    };

    mutable std::mutex m;
    Emitir emitir;
    NaGui na_gui;
    bool ativo = true;
    bool agendado = false;  // a delivery is waiting on the GUI thread
    bool entradas_pendentes = false;
    std::vector<Entrada> entradas;
    std::map<std::uint32_t, std::string> anunciadas;  // port number -> Entrada::id
    std::deque<Mensagem> fila;
    std::deque<Mensagem> espera;  // from ports opened but not announced yet
    std::size_t descartadas = 0;

    static void por(std::deque<Mensagem>& d, const Mensagem& msg, std::size_t limite, std::size_t& descartadas) {
        // the oldest goes: a burst still ends on its last values
        if (d.size() >= limite) {
            // At the limit the oldest message is dropped and counted in descartadas.
            d.pop_front();
            ++descartadas;
        }
        d.push_back(msg);
    }

    // With the lock held: whether the caller must post a delivery.
    bool reservar_entrega() {
        // No delivery when one is already waiting, when iniciar has not given na_gui yet, or after
        // the service is gone.
        if (agendado || !na_gui || !ativo) return false;
        return agendado = true;
    }

    void postar() {
        // The task holds a shared_ptr, so Nucleo outlives the service until the posted delivery
        // has run.
        na_gui([eu = shared_from_this()] { eu->drenar(); });
    }

    void receber(std::uint32_t porta, const std::uint8_t* dados, std::size_t tamanho) {
        if (tamanho == 0) return;
        // Longer messages keep their first 3 bytes; the unused bytes stay zero and tamanho says
        // how many count.
        Mensagem msg{porta, static_cast<std::uint8_t>(std::min<std::size_t>(tamanho, 3)), {}};
        std::copy_n(dados, msg.tamanho, msg.dados.begin());
        bool entregar = false;
        {
            std::lock_guard lock(m);
            if (!ativo) return;
            // A port opened by varrer but not yet announced sends to espera, so no message reaches
            // a page before its port is in the list.
            if (anunciadas.count(porta)) {
                por(fila, msg, k_max_fila, descartadas);
                entregar = reservar_entrega();
            } else {
                por(espera, msg, k_max_espera, descartadas);
            }
        }
        if (entregar) postar();
    }

    void anunciar(std::vector<Entrada> lista, std::map<std::uint32_t, std::string> ids) {
        bool entregar = false;
        {
            std::lock_guard lock(m);
            entradas = std::move(lista);
            anunciadas = std::move(ids);
            entradas_pendentes = true;
            // messages of ports that went away are dropped; those of new ports follow the list
            std::erase_if(fila, [&](const Mensagem& x) { return !anunciadas.count(x.porta); });
            for (const Mensagem& x : espera)
                if (anunciadas.count(x.porta)) por(fila, x, k_max_fila, descartadas);
            // Messages of ports that are still unannounced are dropped with the rest of espera.
            espera.clear();
            entregar = reservar_entrega();
        }
        if (entregar) postar();
    }

    // On the GUI thread: the list first when it changed, then every waiting message. The next
    // delivery is posted only at the end, behind the events this one handed the window shell,
    // which keeps just the latest waiting event of each name: two batches must never wait at once.
    void drenar() {
        std::optional<std::vector<Entrada>> lista;
        std::deque<Mensagem> lote;
        std::map<std::uint32_t, std::string> ids;
        {
            std::lock_guard lock(m);
            if (!ativo) {
                agendado = false;
                return;
            }
            if (entradas_pendentes) lista = entradas;
            entradas_pendentes = false;
            lote.swap(fila);
            // Taken under the same lock as the queue, so every message in the batch has its port
            // in this map.
            if (!lote.empty()) ids = anunciadas;
        }
        if (lista) {
            nlohmann::json j = nlohmann::json::array();
            for (const Entrada& e : *lista) j.push_back({{"id", e.id}, {"nome", e.nome}});
            emitir("midi:entradas", j.dump());
        }
        if (!lote.empty()) {
            nlohmann::json j = nlohmann::json::array();
            for (const Mensagem& x : lote)
                j.push_back({{"porta", ids[x.porta]},
                             {"dados", std::vector<int>(x.dados.begin(), x.dados.begin() + x.tamanho)}});
            emitir("midi:mensagens", j.dump());
        }
        bool de_novo;
        {
            std::lock_guard lock(m);
            agendado = false;
            // Anything that arrived while the events were emitted gets one more delivery.
            de_novo = (!fila.empty() || entradas_pendentes) && reservar_entrega();
        }
        if (de_novo) postar();
    }
};

ServicoMidi::ServicoMidi(std::unique_ptr<FonteMidi> fonte, std::chrono::milliseconds periodo)
    : fonte_(std::move(fonte)), periodo_(periodo), nucleo_(std::make_shared<Nucleo>()) {}

ServicoMidi::~ServicoMidi() {
    {
        std::lock_guard lock(mutex_parar_);
        parar_ = true;
    }
    // The flag is set under the mutex, so the scanning thread cannot miss the wake-up between its
    // check and its wait.
    cv_parar_.notify_all();
    if (thread_.joinable()) thread_.join();
    // Closing the ports ends their callbacks before Nucleo is marked inactive; a delivery already
    // posted then returns without emitting.
    abertas_.clear();  // no message arrives after this
    std::lock_guard lock(nucleo_->m);
    nucleo_->ativo = false;
}

void ServicoMidi::iniciar(Emitir emitir, NaGui na_gui, bool varrer_sozinho) {
    {
        // Set under the lock, since callbacks and deliveries read them from other threads.
        std::lock_guard lock(nucleo_->m);
        nucleo_->emitir = std::move(emitir);
        nucleo_->na_gui = std::move(na_gui);
    }
    // Without its own thread the caller runs varrer itself.
    if (!varrer_sozinho) return;
    thread_ = std::thread([this] {
        std::unique_lock lock(mutex_parar_);
        while (!parar_) {
            lock.unlock();
            varrer();
            lock.lock();
            // The wait with a predicate returns early when the destructor sets parar_.
            cv_parar_.wait_for(lock, periodo_, [this] { return parar_; });
        }
    });
}

void ServicoMidi::varrer() {
    std::vector<std::string> nomes;
    try {
        nomes = fonte_->listar();
    } catch (const std::exception& e) {
        std::cerr << "[midi] falha ao listar as entradas: " << e.what() << std::endl;
        // On a listing failure the open ports stay as they are until the next scan.
        return;
    }
    std::erase_if(nomes, porta_de_eco);

    bool mudou = false;
    for (auto it = abertas_.begin(); it != abertas_.end();) {
        if (std::find(nomes.begin(), nomes.end(), it->first) != nomes.end()) {
            ++it;
            continue;
        }
        std::cerr << "[midi] entrada desconectada: " << nome_para_exibir(it->first) << std::endl;
        std::erase(ordem_, it->first);
        // Erasing the entry destroys its open port.
        it = abertas_.erase(it);
        mudou = true;
    }
    for (const std::string& nome : nomes) {
        if (abertas_.count(nome)) continue;
        // The number advances even when opening fails, so numbers are never reused: a failed
        // attempt with 3 leaves the next port with 4.
        const std::uint32_t id = proximo_id_++;
        Nucleo* n = nucleo_.get();  // outlives every port: ports close before it goes
        std::unique_ptr<PortaAberta> porta;
        try {
            porta = fonte_->abrir(nome, [n, id](const std::uint8_t* d, std::size_t t) { n->receber(id, d, t); });
        } catch (const std::exception&) {
            porta.reset();
        }
        if (!porta) continue;  // tried again at the next scan
        std::cerr << "[midi] entrada conectada: " << nome_para_exibir(nome) << std::endl;
        abertas_.emplace(nome, Aberta{id, std::move(porta)});
        ordem_.push_back(nome);
        mudou = true;
    }
    // Nothing is announced when no port came or went.
    if (!mudou) return;

    std::vector<Entrada> lista;
    std::map<std::uint32_t, std::string> ids;
    // ordem_ keeps the connection order, so the list shows the inputs in the order they appeared;
    // each id is the full port name and each nome the shortened one.
    for (const std::string& nome : ordem_) {
        lista.push_back({nome, nome_para_exibir(nome)});
        ids[abertas_.at(nome).id] = nome;
    }
    nucleo_->anunciar(std::move(lista), std::move(ids));
}

std::vector<Entrada> ServicoMidi::entradas() const {
    std::lock_guard lock(nucleo_->m);
    // A copy of the last announced list, which may run ahead of what the pages have received.
    return nucleo_->entradas;
}

std::size_t ServicoMidi::descartadas() const {
    std::lock_guard lock(nucleo_->m);
    // The total of messages dropped from both queues since the service started.
    return nucleo_->descartadas;
}

}  // namespace midi
