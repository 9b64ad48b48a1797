/*
 * Implements the capture layer over PulseAudio's asynchronous API, driven by a threaded main loop.
 * Conexao owns one loop and context and offers blocking waits bounded by a time limit.
 * CamadaPulse::conteudo uses a short-lived connection to count sinks and list playing streams,
 * leaving out those of this process tree. FluxoPulse keeps its own connection, subscribes to
 * sink-input events and opens one monitor record per matching stream. It feeds channel 0 of each
 * record into the Misturador, whose mix goes to the registered receiver; PulseAudio objects are
 * touched only with the loop lock held.
 */
#include <audio_app/camada_pulse.h>

#include <audio_app/misturador.h>

#include <pulse/pulseaudio.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <utility>

namespace audio_app {

// Walks the parent chain through /proc/<pid>/stat, at most 256 steps. It returns true on reaching
// raiz, and false at pid 1, on an unreadable or malformed entry, or at the step limit. Example: if
// 4321's parent is raiz 4000, the first step reads ppid 4000 and the second step matches.
bool descende_de(pid_t pid, pid_t raiz) {
    for (int passo = 0; passo < 256 && pid > 0; ++passo) {
        if (pid == raiz) return true;
        if (pid == 1) return false;
        // "pid (comm) state ppid ...": comm may itself hold spaces and parentheses
        std::ifstream arquivo("/proc/" + std::to_string(pid) + "/stat");
        std::string linha;
        if (!std::getline(arquivo, linha)) return false;
        // The last ')' ends comm, so the fields after it are state and then ppid.
        auto fecha = linha.rfind(')');
        if (fecha == std::string::npos) return false;
        std::istringstream resto(linha.substr(fecha + 1));
        char estado;
        pid_t pai;
        if (!(resto >> estado >> pai)) return false;
        pid = pai;
    }
    return false;
}

namespace {

const char k_sem_resposta[] = "o servidor de som não respondeu";

// An absent list or key gives an empty string rather than a null pointer.
std::string propriedade(const pa_proplist* p, const char* chave) {
    const char* v = p ? pa_proplist_gets(p, chave) : nullptr;
    return v ? v : "";
}

// The buffer is zeroed and one byte is held back from gethostname, so the name stays terminated
// even if it is truncated.
std::string nome_da_maquina() {
    char nome[256] = {};
    if (gethostname(nome, sizeof nome - 1) != 0) return "";
    return nome;
}

// indice is the server's sink-input index; proprio marks a stream from this process or one of its
// descendants.
struct InfoFluxo {
    std::uint32_t indice = PA_INVALID_INDEX;
    std::string id;
    std::string nome;
    bool proprio = false;
};

// The id falls back from application.id to the process binary name, so a stream that announces
// neither gets an empty id.
InfoFluxo ler_info(const pa_sink_input_info* i, pid_t proprio) {
    InfoFluxo info;
    info.indice = i->index;
    info.id = propriedade(i->proplist, PA_PROP_APPLICATION_ID);
    if (info.id.empty()) info.id = propriedade(i->proplist, PA_PROP_APPLICATION_PROCESS_BINARY);
    info.nome = propriedade(i->proplist, PA_PROP_APPLICATION_NAME);
    // a process id names one of our processes only when the stream comes from this machine
    std::string maquina = propriedade(i->proplist, PA_PROP_APPLICATION_PROCESS_HOST);
    std::string pid = propriedade(i->proplist, PA_PROP_APPLICATION_PROCESS_ID);
    if (!pid.empty() && (maquina.empty() || maquina == nome_da_maquina())) {
        char* fim = nullptr;
        // Only a fully numeric, positive id is used: "123" passes, while "123x" and "0" do not.
        long valor = std::strtol(pid.c_str(), &fim, 10);
        if (fim && *fim == '\0' && valor > 0) info.proprio = descende_de(pid_t(valor), proprio);
    }
    return info;
}

// One connection to the sound server on its own event thread.
class Conexao {
public:
    // limite bounds every wait this connection makes.
    explicit Conexao(std::chrono::milliseconds limite) : limite_(limite) {}
    // Callbacks are cleared under the lock before disconnecting, so none runs into a dying object.
    // The loop is stopped only after unlocking, because stopping joins the loop thread and must be
    // called without the lock.
    ~Conexao() {
        if (!loop_) return;
        pa_threaded_mainloop_lock(loop_);
        if (ctx_) {
            pa_context_set_state_callback(ctx_, nullptr, nullptr);
            pa_context_set_subscribe_callback(ctx_, nullptr, nullptr);
            pa_context_disconnect(ctx_);
            pa_context_unref(ctx_);
        }
        pa_threaded_mainloop_unlock(loop_);
        pa_threaded_mainloop_stop(loop_);
        pa_threaded_mainloop_free(loop_);
    }

    // Call with the loop unlocked; leaves it unlocked.
    Erro conectar(const char* nome) {
        // The destructor does nothing while loop_ is null, so a failed creation needs no cleanup.
        loop_ = pa_threaded_mainloop_new();
        if (!loop_) return std::string("servidor de som: sem memória");
        pa_threaded_mainloop_lock(loop_);
        Erro erro = conectar_travado(nome);
        pa_threaded_mainloop_unlock(loop_);
        return erro;
    }

    pa_threaded_mainloop* loop() const { return loop_; }
    pa_context* ctx() const { return ctx_; }

    std::string erro_contexto() const { return pa_strerror(pa_context_errno(ctx_)); }

    // Waits with the loop locked until pronto() holds or the time limit passes.
    bool esperar(const std::function<bool()>& pronto) {
        // Arms a one-shot timer that sets disparou and signals the loop. The loop thread can run
        // it because pa_threaded_mainloop_wait releases the lock while it waits. The result is
        // pronto() checked again, so a condition met right at the deadline still counts.
        if (pronto()) return true;
        struct Alarme {
            pa_threaded_mainloop* loop;
            bool disparou = false;
        } alarme{loop_};
        pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
        timeval quando;
        pa_gettimeofday(&quando);
        // limite in milliseconds is scaled to microseconds after now: 2000 ms adds 2,000,000 µs.
        pa_timeval_add(&quando, pa_usec_t(limite_.count()) * PA_USEC_PER_MSEC);
        pa_time_event* evento = api->time_new(
            api, &quando,
            [](pa_mainloop_api*, pa_time_event*, const timeval*, void* dados) {
                auto* a = static_cast<Alarme*>(dados);
                a->disparou = true;
                pa_threaded_mainloop_signal(a->loop, 0);
            },
            &alarme);
        while (!pronto() && !alarme.disparou) pa_threaded_mainloop_wait(loop_);
        // Freed before returning, because alarme lives in this stack frame.
        api->time_free(evento);
        return pronto();
    }

    // Waits for an operation started with the loop locked (its callback must signal the loop);
    // false when it did not finish.
    bool esperar(pa_operation* op) {
        // A null operation means the request could not be sent.
        if (!op) return false;
        bool ok = esperar([op] { return pa_operation_get_state(op) != PA_OPERATION_RUNNING; });
        // Cancelling keeps a late reply from calling its callback with user data that may already
        // be gone, such as conteudo's stack-held Coleta.
        if (!ok) pa_operation_cancel(op);
        pa_operation_unref(op);
        return ok;
    }

    static void sinalizar(pa_threaded_mainloop* loop) { pa_threaded_mainloop_signal(loop, 0); }

private:
    // Runs with the loop locked. The state callback signals on every context state change, so
    // esperar rechecks pronto_ou_falhou each time.
    Erro conectar_travado(const char* nome) {
        if (pa_threaded_mainloop_start(loop_) < 0) return std::string("servidor de som: a thread não iniciou");
        ctx_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), nome);
        if (!ctx_) return std::string("servidor de som: sem memória");
        pa_context_set_state_callback(
            ctx_, [](pa_context*, void* loop) { sinalizar(static_cast<pa_threaded_mainloop*>(loop)); }, loop_);
        // NOAUTOSPAWN makes an absent server an error instead of starting one.
        if (pa_context_connect(ctx_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return erro_contexto();
        auto pronto_ou_falhou = [this] {
            pa_context_state_t e = pa_context_get_state(ctx_);
            // Stops waiting on READY, FAILED or TERMINATED; the states in between keep it waiting.
            return e == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(e);
        };
        if (!esperar(pronto_ou_falhou)) return std::string(k_sem_resposta);
        // A false return from esperar meant neither state arrived in time; here the context
        // reached a state, so a failure is told apart from a timeout.
        if (pa_context_get_state(ctx_) != PA_CONTEXT_READY) return erro_contexto();
        return std::nullopt;
    }

    std::chrono::milliseconds limite_;
    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* ctx_ = nullptr;
};

// Holds the loop lock for one scope. Every FluxoPulse entry point called from outside the loop
// thread takes it.
class Travado {
public:
    explicit Travado(pa_threaded_mainloop* loop) : loop_(loop) { pa_threaded_mainloop_lock(loop_); }
    ~Travado() { pa_threaded_mainloop_unlock(loop_); }
    Travado(const Travado&) = delete;
    Travado& operator=(const Travado&) = delete;

private:
    pa_threaded_mainloop* loop_;
};

// The streams of a filter recorded one by one and mixed.
class FluxoPulse final : public FluxoCaptura {
public:
    // The mixer is given a callback that passes each mix to entregar, together with the mixing
    // margin from the options.
    FluxoPulse(const OpcoesPulse& opcoes, FiltroConteudo filtro, ConfiguracaoFluxo config)
        : opcoes_(opcoes),
          filtro_(std::move(filtro)),
          config_(config),
          misturador_([this](std::span<const float> mistura) { entregar(mistura); }, opcoes.margem_mistura) {}

    // Stops the capture, so the connection and every record are gone before the members are
    // destroyed.
    ~FluxoPulse() override { (void)parar(); }

    // Set before iniciar: entregar reads receptor_ from the loop thread.
    Erro registrar_saida(std::shared_ptr<ReceptorAudio> receptor) override {
        if (!receptor) return std::string("captura: saída de áudio ausente");
        receptor_ = std::move(receptor);
        return std::nullopt;
    }

    // Fails if already started or if no channels were asked for. On a failure after connecting,
    // every record is let go under the lock and the connection is dropped, so iniciar can be
    // called again.
    Erro iniciar() override {
        if (conexao_) return std::string("captura: já iniciada");
        if (config_.canais == 0) return std::string("captura: nenhum canal pedido");
        auto conexao = std::make_unique<Conexao>(opcoes_.limite);
        if (Erro erro = conexao->conectar("prismotron captura")) return erro;
        conexao_ = std::move(conexao);
        Erro erro;
        {
            Travado trava(conexao_->loop());
            erro = iniciar_travado();
            if (erro) encerrar_travado();
        }
        if (erro) conexao_.reset();
        return erro;
    }

    // Only the context leaving its good states counts as failure; individual records that end do
    // not.
    bool falhou() override {
        if (!conexao_) return false;
        Travado trava(conexao_->loop());
        return !PA_CONTEXT_IS_GOOD(pa_context_get_state(conexao_->ctx()));
    }

    // Does nothing when not started, so the destructor's call after an explicit parar does
    // nothing.
    Erro parar() override {
        if (!conexao_) return std::nullopt;
        {
            Travado trava(conexao_->loop());
            encerrar_travado();
        }
        conexao_.reset();
        return std::nullopt;
    }

private:
    // viva goes false when the record's stream leaves its good states. contexto is the callbacks'
    // user data, kept on the heap so its address survives moving g into the map.
    struct Gravacao {
        pa_stream* stream = nullptr;
        bool viva = true;
        std::unique_ptr<std::pair<FluxoPulse*, std::uint32_t>> contexto;
    };

    // With the loop locked: no record is made from here on (an answer to a query still under
    // way may arrive before the connection closes) and every record is let go.
    void encerrar_travado() {
        encerrando_ = true;
        pa_context_set_subscribe_callback(conexao_->ctx(), nullptr, nullptr);
        // queries still under way would answer into a connection that is about to go
        for (pa_operation* op : consultas_) {
            pa_operation_cancel(op);
            pa_operation_unref(op);
        }
        consultas_.clear();
        while (!gravacoes_.empty()) esquecer(gravacoes_.begin()->first);
    }

    // With the loop locked.
    Erro iniciar_travado() {
        pa_context* ctx = conexao_->ctx();
        // streams that start playing from now on join the capture
        pa_context_set_subscribe_callback(ctx, &FluxoPulse::ao_evento, this);
        auto sinalizar = [](pa_context*, int, void* loop) {
            Conexao::sinalizar(static_cast<pa_threaded_mainloop*>(loop));
        };
        if (!conexao_->esperar(pa_context_subscribe(ctx, PA_SUBSCRIPTION_MASK_SINK_INPUT, sinalizar, conexao_->loop())))
            return texto_de_falha();
        if (!conexao_->esperar(pa_context_get_sink_input_info_list(ctx, &FluxoPulse::ao_info, this)))
            return texto_de_falha();
        // every stream found so far is recording (or was refused) before the start is confirmed
        bool prontas = conexao_->esperar([this] {
            // Records that already failed are not viva and do not hold up the start.
            for (const auto& [indice, g] : gravacoes_)
                if (g.viva && pa_stream_get_state(g.stream) == PA_STREAM_CREATING) return false;
            return true;
        });
        if (!prontas) return texto_de_falha();
        return std::nullopt;
    }

    std::string texto_de_falha() const {
        // While the context is still READY, a failure here can only be a timeout.
        return pa_context_get_state(conexao_->ctx()) == PA_CONTEXT_READY ? std::string(k_sem_resposta)
                                                                         : conexao_->erro_contexto();
    }

    void entregar(std::span<const float> mistura) {
        if (receptor_) receptor_->receber(mistura);
    }

    // Runs on the loop thread for sink-input events. A new or changed stream with no live record
    // gets a single info query, whose reply reaches ao_info just like the initial listing.
    static void ao_evento(pa_context* ctx, pa_subscription_event_type_t tipo, std::uint32_t indice, void* dados) {
        auto* self = static_cast<FluxoPulse*>(dados);
        if ((tipo & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) != PA_SUBSCRIPTION_EVENT_SINK_INPUT) return;
        if ((tipo & PA_SUBSCRIPTION_EVENT_TYPE_MASK) == PA_SUBSCRIPTION_EVENT_REMOVE) {
            self->esquecer(indice);
            return;
        }
        auto it = self->gravacoes_.find(indice);
        // A live record already covers this stream, so change events cost no query.
        if (it != self->gravacoes_.end() && it->second.viva) return;
        // kept, so that ending the capture cancels it; finished ones are let go here
        std::erase_if(self->consultas_, [](pa_operation* op) {
            if (pa_operation_get_state(op) == PA_OPERATION_RUNNING) return false;
            pa_operation_unref(op);
            return true;
        });
        if (pa_operation* op = pa_context_get_sink_input_info(ctx, indice, &FluxoPulse::ao_info, self))
            self->consultas_.push_back(op);
    }

    // Replies from both the listing and the single queries end here; each end-of-list call signals
    // whoever is waiting in iniciar_travado.
    static void ao_info(pa_context*, const pa_sink_input_info* i, int fim, void* dados) {
        auto* self = static_cast<FluxoPulse*>(dados);
        if (self->encerrando_) return;  // the connection may already be going
        if (fim || !i) {
            Conexao::sinalizar(self->conexao_->loop());
            return;
        }
        // getpid is the fallback when the options carry no process id.
        self->considerar(ler_info(i, self->opcoes_.processo_proprio ? self->opcoes_.processo_proprio : getpid()));
    }

    // Skips the program's own streams when the config asks for that, and skips any stream that is
    // not the filtered application's.
    void considerar(const InfoFluxo& info) {
        if (encerrando_) return;
        if (info.proprio && config_.exclui_processo_atual) return;
        if (filtro_.aplicacao && info.id != *filtro_.aplicacao) return;
        auto it = gravacoes_.find(info.indice);
        if (it != gravacoes_.end()) {
            if (it->second.viva) return;
            esquecer(info.indice);  // its record ended (the stream moved): record it again
        }
        gravar(info.indice);
    }

    // Opens a record in the requested format, bound to one sink input by
    // pa_stream_set_monitor_stream. On any failure that stream is simply not recorded, and no
    // error reaches the caller.
    void gravar(std::uint32_t indice) {
        pa_sample_spec formato{PA_SAMPLE_FLOAT32LE, config_.taxa, std::uint8_t(config_.canais)};
        pa_stream* s = pa_stream_new(conexao_->ctx(), "captura", &formato, nullptr);
        if (!s) return;
        if (pa_stream_set_monitor_stream(s, indice) < 0) {
            pa_stream_unref(s);
            return;
        }
        Gravacao g;
        g.stream = s;
        g.contexto = std::make_unique<std::pair<FluxoPulse*, std::uint32_t>>(this, indice);
        pa_stream_set_read_callback(s, &FluxoPulse::ao_ler, g.contexto.get());
        pa_stream_set_state_callback(s, &FluxoPulse::ao_estado, g.contexto.get());
        pa_buffer_attr attr;
        std::memset(&attr, 0xff, sizeof attr);  // every field: the server's choice
        // With DONT_MOVE, a record whose stream moves to another sink ends instead of following
        // it; the change event then has considerar record it again.
        auto flags = pa_stream_flags_t(PA_STREAM_DONT_MOVE);
        // fragsize asks the server for reads of about that many bytes, and ADJUST_LATENCY lets it
        // size its buffers to match.
        if (opcoes_.fragmento_bytes) {
            attr.fragsize = opcoes_.fragmento_bytes;
            flags = pa_stream_flags_t(flags | PA_STREAM_ADJUST_LATENCY);
        }
        // no device: a record bound to a stream takes the monitor of the sink that stream plays on
        if (pa_stream_connect_record(s, nullptr, &attr, flags) < 0) {
            pa_stream_set_read_callback(s, nullptr, nullptr);
            pa_stream_set_state_callback(s, nullptr, nullptr);
            pa_stream_unref(s);
            return;
        }
        // No callback can run before this returns, because the loop lock is held.
        misturador_.adicionar(indice);
        gravacoes_[indice] = std::move(g);
    }

    // Callbacks are removed first, so no read or state call arrives after the erase below frees
    // contexto.
    void esquecer(std::uint32_t indice) {
        auto it = gravacoes_.find(indice);
        if (it == gravacoes_.end()) return;
        pa_stream* s = it->second.stream;
        pa_stream_set_read_callback(s, nullptr, nullptr);
        pa_stream_set_state_callback(s, nullptr, nullptr);
        // Only a stream still in a good state is disconnected; a failed one is just unreferenced.
        if (PA_STREAM_IS_GOOD(pa_stream_get_state(s))) pa_stream_disconnect(s);
        pa_stream_unref(s);
        gravacoes_.erase(it);
        misturador_.remover(indice);
    }

    // Signals on every state change, so the wait in iniciar_travado sees streams leave CREATING.
    static void ao_estado(pa_stream* s, void* dados) {
        auto [self, indice] = *static_cast<std::pair<FluxoPulse*, std::uint32_t>*>(dados);
        // Once a record is ready, ao_gravar is told the buffer sizes the server chose.
        if (pa_stream_get_state(s) == PA_STREAM_READY && self->opcoes_.ao_gravar) {
            if (const pa_buffer_attr* attr = pa_stream_get_buffer_attr(s))
                self->opcoes_.ao_gravar(attr->maxlength, attr->fragsize);
        }
        // A failed record is marked dead rather than erased. Erasing it would free contexto, the
        // user data this callback is running with.
        if (!PA_STREAM_IS_GOOD(pa_stream_get_state(s))) {
            auto it = self->gravacoes_.find(indice);
            if (it != self->gravacoes_.end()) it->second.viva = false;
            self->misturador_.remover(indice);
        }
        Conexao::sinalizar(self->conexao_->loop());
    }

    // Drains every fragment available. Each peek yields interleaved float frames, of which only
    // channel 0 is kept: 4096 bytes with 2 channels gives 512 frames.
    static void ao_ler(pa_stream* s, std::size_t, void* dados) {
        auto [self, indice] = *static_cast<std::pair<FluxoPulse*, std::uint32_t>*>(dados);
        const std::size_t canais = self->config_.canais;
        for (;;) {
            const void* bytes = nullptr;
            std::size_t n = 0;
            // n == 0 means nothing is left, and a peek error also ends the loop; drop is never
            // reached for an empty buffer.
            if (pa_stream_peek(s, &bytes, &n) < 0 || n == 0) return;
            std::size_t quadros = n / (sizeof(float) * canais);
            self->canal_.resize(quadros);
            if (bytes) {
                const auto* amostras = static_cast<const float*>(bytes);
                for (std::size_t q = 0; q < quadros; ++q) self->canal_[q] = amostras[q * canais];
            } else {
                std::fill(self->canal_.begin(), self->canal_.end(), 0.0f);  // a hole in the record
            }
            // Each peek that returned data or a hole must be dropped before the next peek. The
            // samples are already copied into canal_ by then.
            pa_stream_drop(s);
            self->misturador_.receber(indice, self->canal_);
        }
    }

    OpcoesPulse opcoes_;
    FiltroConteudo filtro_;
    ConfiguracaoFluxo config_;
    std::shared_ptr<ReceptorAudio> receptor_;
    std::unique_ptr<Conexao> conexao_;
    std::map<std::uint32_t, Gravacao> gravacoes_;
    Misturador misturador_;
    std::vector<float> canal_;
    bool encerrando_ = false;
    std::vector<pa_operation*> consultas_;  // sink-input queries started by events; loop locked
};

// Sets the process id once, so that listings and captures exclude the same process tree.
class CamadaPulse final : public CamadaCaptura {
public:
    explicit CamadaPulse(OpcoesPulse opcoes) : opcoes_(std::move(opcoes)) {
        if (!opcoes_.processo_proprio) opcoes_.processo_proprio = getpid();
    }

    // Each call opens a short-lived connection, asks for all sinks and then all sink inputs, and
    // closes the connection on return.
    std::variant<ConteudoCompartilhavel, std::string> conteudo() override {
        Conexao conexao(opcoes_.limite);
        if (Erro erro = conexao.conectar("prismotron")) return *erro;
        // Coleta lives in this frame, which is why a reply that comes too late must be cancelled
        // rather than delivered.
        struct Coleta {
            pa_threaded_mainloop* loop = nullptr;
            pid_t proprio = 0;
            int saidas = 0;
            std::vector<InfoFluxo> fluxos;
        } coleta;
        coleta.loop = conexao.loop();
        coleta.proprio = opcoes_.processo_proprio;
        // Locked only after conectar, which needs the loop unlocked. trava is declared after
        // conexao, so it unlocks before the connection's destructor locks again.
        Travado trava(conexao.loop());
        pa_context* ctx = conexao.ctx();
        bool ok = conexao.esperar(pa_context_get_sink_info_list(
            ctx,
            [](pa_context*, const pa_sink_info* i, int fim, void* dados) {
                auto* c = static_cast<Coleta*>(dados);
                if (fim || !i) Conexao::sinalizar(c->loop);
                else ++c->saidas;
            },
            &coleta));
        ok = ok && conexao.esperar(pa_context_get_sink_input_info_list(
                       ctx,
                       [](pa_context*, const pa_sink_input_info* i, int fim, void* dados) {
                           auto* c = static_cast<Coleta*>(dados);
                           if (fim || !i) Conexao::sinalizar(c->loop);
                           else c->fluxos.push_back(ler_info(i, c->proprio));
                       },
                       &coleta));
        // A dead context is reported with its own error in preference to a plain timeout.
        if (pa_context_get_state(ctx) != PA_CONTEXT_READY) return conexao.erro_contexto();
        if (!ok) return std::string(k_sem_resposta);

        ConteudoCompartilhavel conteudo;
        // has_output means at least one sink exists.
        conteudo.tem_saida = coleta.saidas > 0;
        for (const auto& f : coleta.fluxos) {
            // The program's own streams are left out. Repeated ids keep the first name seen, so
            // two streams of one application give one entry.
            if (f.proprio) continue;
            bool conhecida = false;
            for (const auto& a : conteudo.aplicacoes) conhecida = conhecida || a.id == f.id;
            if (!conhecida) conteudo.aplicacoes.push_back({f.id, f.nome});
        }
        return conteudo;
    }

    std::variant<std::unique_ptr<FluxoCaptura>, std::string> criar_fluxo(const FiltroConteudo& filtro,
                                                                         const ConfiguracaoFluxo& config) override {
        // Only builds the stream object; nothing connects until iniciar.
        return std::unique_ptr<FluxoCaptura>(std::make_unique<FluxoPulse>(opcoes_, filtro, config));
    }

private:
    OpcoesPulse opcoes_;
};

}  // namespace

std::shared_ptr<CamadaCaptura> criar_camada_pulse(OpcoesPulse opcoes) {
    return std::make_shared<CamadaPulse>(std::move(opcoes));
}

}  // namespace audio_app
