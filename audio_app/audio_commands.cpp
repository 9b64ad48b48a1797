/*
 * Implements the audio commands on top of a capture layer. listar asks the layer for its
 * applications and filters them. capturar checks that the requested application is still open,
 * starts a capture thread, waits up to espera_inicio for its answer through a promise, then moves
 * the new AudioCapture into the guarded slot. The thread and the capture share a stop flag, an
 * ended flag, the levels record and the recent sound through shared pointers. Discarding an
 * AudioCapture raises the stop flag, and the thread, polling every 100 ms, then stops its stream.
 */
#include <audio_app/audio_commands.h>

#include <audio_app/analyzer.h>
#include <audio_app/pulse_layer.h>

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <future>
#include <string_view>
#include <system_error>

namespace audio_app {

namespace {

using nucleo::Json;
using nucleo::Reply;

// Identifiers under com.apple. are offered only from this media list. No Linux application
// announces one; the rule stays so that the offered list obeys one rule set on every system.
constexpr std::array<std::string_view, 6> k_apple_de_midia = {
    "com.apple.Music",    "com.apple.Safari",           "com.apple.TV",
    "com.apple.podcasts", "com.apple.QuickTimePlayerX", "com.apple.iChat"};

// Used both when the wait times out and when the thread ends without answering, so the caller sees
// one message for both cases.
constexpr char k_sem_resposta[] = "o sistema não respondeu ao pedido de captura";
// Reported when the guarded slot yields nothing on lock, i.e. the slot is poisoned.
constexpr char k_travado[] = "estado travado";

// Lower-cases with ICU's root locale, so the sort key is the same whatever the user's locale is.
std::string minusculas(const std::string& texto) {
    std::string saida;
    icu::UnicodeString::fromUTF8(texto).toLower(icu::Locale::getRoot()).toUTF8String(saida);
    return saida;
}

// Everything the capture thread needs, moved into it.
struct ContextoThread {
    // Answered once by the thread: an error text, or nullopt after a successful start.
    std::promise<MaybeError> resultado;
    std::shared_ptr<SharedLevels> niveis;
    std::shared_ptr<SomRecente> som;
    // Raised by capturar on a failed start, or by AudioCapture when it is discarded; polled by the
    // thread's wait loop.
    std::shared_ptr<std::atomic<bool>> parar;
    // Set on every exit of the thread. CaptureSlot uses it to pick threads it can join, and
    // AudioCapture::ended uses it to notice a failed stream.
    std::shared_ptr<std::atomic<bool>> terminou;
    std::shared_ptr<CaptureLayer> camada;
    ContentFilter filtro;
    StreamConfig config;
};

// Runs on its own thread. It creates the stream, attaches an AudioAnalyzer and the recent-sound
// store through ReceptorDuplo, starts the stream and answers the promise. It then keeps the stream
// alive until asked to stop or until the stream fails.
void executar_captura(ContextoThread ctx) {
    // AoSair is declared before fluxo, so its destructor raises terminou after the stream object
    // is gone, on every way out including the exception path.
    struct AoSair {
        std::atomic<bool>& terminou;
        ~AoSair() { terminou.store(true); }
    } ao_sair{*ctx.terminou};
    std::unique_ptr<CaptureStream> fluxo;
    try {
        auto criado = ctx.camada->create_stream(ctx.filtro, ctx.config);
        if (auto* erro = std::get_if<std::string>(&criado)) return ctx.resultado.set_value(*erro);
        fluxo = std::move(std::get<std::unique_ptr<CaptureStream>>(criado));
        if (!fluxo) return ctx.resultado.set_value(std::string("captura: fluxo não criado"));
        // The analyzer writes into the same levels record that capturar later hands to
        // AudioCapture, so audio_niveis reads what this thread produces.
        auto analisador = std::make_shared<AudioAnalyzer>(ctx.niveis);
        if (MaybeError erro = fluxo->set_receiver(std::make_shared<ReceptorDuplo>(analisador, ctx.som)))
            return ctx.resultado.set_value(erro);
        if (MaybeError erro = fluxo->start()) return ctx.resultado.set_value(erro);
        ctx.resultado.set_value(std::nullopt);  // ignored by a command that gave up waiting
    } catch (const std::exception& e) {
        // set_value can itself throw, for example when the promise was already answered. An
        // exception escaping a thread function would terminate the program, so it is swallowed.
        try {
            ctx.resultado.set_value(std::string(e.what()));
        } catch (...) {
        }
        return;
    }
    // read before the first sleep: a start nobody waits for any more is stopped at once; a
    // stream that failed ends the capture (the thread's end is what the commands see)
    while (!ctx.parar->load() && !fluxo->failed()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    (void)fluxo->stop();
}

// Each call makes a fresh query on the layer. The reply carries only id and nome, already filtered
// and sorted by filter_apps.
Reply listar(CaptureSlot& vaga) {
    auto conteudo = vaga.camada().content();
    if (auto* erro = std::get_if<std::string>(&conteudo)) return Reply::failure(*erro);
    Json lista = Json::array();
    for (const auto& a : filter_apps(std::get<ShareableContent>(conteudo).apps, identificador_proprio()))
        lista.push_back(Json{{"id", a.id}, {"nome", a.nome}});
    return Reply::success(std::move(lista));
}

// Checks against a fresh query before starting anything. An empty app_id captures with no
// application filter; a non-empty one must appear among the layer's unfiltered apps.
Reply capturar(CaptureSlot& vaga, const std::string& app_id) {
    auto obtido = vaga.camada().content();
    if (auto* erro = std::get_if<std::string>(&obtido)) return Reply::failure(*erro);
    const auto& conteudo = std::get<ShareableContent>(obtido);
    if (!conteudo.has_output) return Reply::failure("nenhuma tela disponível");
    ContentFilter filtro;
    if (!app_id.empty()) {
        bool aberto =
            std::any_of(conteudo.apps.begin(), conteudo.apps.end(), [&](const SoundApp& a) { return a.id == app_id; });
        if (!aberto) return Reply::failure(app_id + " não está mais aberto");
        filtro.app = app_id;
    }

    // These four objects are shared with the thread, so they outlive whichever of the thread and
    // the command finishes first.
    auto niveis = std::make_shared<SharedLevels>();
    auto som = std::make_shared<SomRecente>();
    auto parar = std::make_shared<std::atomic<bool>>(false);
    auto terminou = std::make_shared<std::atomic<bool>>(false);
    std::promise<MaybeError> promessa;
    std::future<MaybeError> resultado = promessa.get_future();
    std::thread thread;
    try {
        // If no thread can be made, std::thread throws system_error and nothing has started.
        thread = std::thread(executar_captura, ContextoThread{std::move(promessa), niveis, som, parar, terminou,
                                                              vaga.camada_compartilhada(), filtro, StreamConfig{}});
    } catch (const std::system_error& e) {
        return Reply::failure(std::string("a captura não pôde começar: ") + e.what());
    }
    // Stored before waiting, so even a thread that never answers is joined when the slot goes
    // away.
    vaga.guardar_thread(std::move(thread), terminou);

    MaybeError erro;
    // A timeout leaves the thread running. Raising parar below makes the thread stop the stream as
    // soon as its start returns, because the loop reads the flag before its first sleep.
    if (resultado.wait_for(vaga.espera_inicio) != std::future_status::ready) {
        erro = k_sem_resposta;
    } else {
        try {
            // get throws future_error (broken promise) if the thread left without setting a value.
            erro = resultado.get();
        } catch (const std::future_error&) {  // the thread ended without an answer
            erro = k_sem_resposta;
        }
    }
    if (erro) {
        // Raised on every failure, so a start that succeeds late is stopped by the thread itself.
        parar->store(true);
        return Reply::failure(*erro);
    }

    // From here on this object owns the stop flag: if it is discarded without being stored, its
    // destructor raises parar.
    AudioCapture nova(app_id, parar, niveis, terminou, som);
    auto slot = vaga.slot().lock();
    if (!slot) return Reply::failure(k_travado);  // `nova` goes away here and its stream stops
    **slot = std::move(nova);                     // the capture it replaces stops
    return Reply::success(nullptr);
}

}  // namespace

AudioCapture::AudioCapture(std::string app_id, std::shared_ptr<std::atomic<bool>> parar,
                           std::shared_ptr<SharedLevels> niveis, std::shared_ptr<std::atomic<bool>> terminou,
                           std::shared_ptr<SomRecente> som)
    : app_id_(std::move(app_id)),
      parar_(std::move(parar)),
      levels_(std::move(niveis)),
      terminou_(std::move(terminou)),
      som_(std::move(som)) {}

// Discards the current capture first, which raises its stop flag, then takes over the other
// object's pointers. Moved-from shared_ptrs are empty, so the source's destructor raises nothing.
AudioCapture& AudioCapture::operator=(AudioCapture&& outra) noexcept {
    // Without this check, self-assignment would stop the very capture it is keeping.
    if (this != &outra) {
        descartar();
        app_id_ = std::move(outra.app_id_);
        parar_ = std::move(outra.parar_);
        levels_ = std::move(outra.levels_);
        terminou_ = std::move(outra.terminou_);
        som_ = std::move(outra.som_);
    }
    return *this;
}

AudioCapture::~AudioCapture() { descartar(); }

// Only raises the stop flag; the thread stops the stream at its next 100 ms poll. The pointers are
// reset so that a second call does nothing.
void AudioCapture::descartar() {
    if (parar_) parar_->store(true);
    parar_.reset();
    levels_.reset();
    terminou_.reset();
    som_.reset();
}

CaptureSlot::CaptureSlot(std::shared_ptr<CaptureLayer> camada)
    : camada_(camada ? std::move(camada) : create_pulse_layer()) {}

CaptureSlot::~CaptureSlot() = default;

// Joins every kept thread, running or not. threads_ is declared before slot_, so slot_ is
// destroyed first and its capture's stop flag is already raised by the time these joins wait.
CaptureSlot::Threads::~Threads() {
    for (auto& [thread, terminou] : lista)
        if (thread.joinable()) thread.join();
}

// Joins finished threads under the mutex before adding the new one, so the list keeps only threads
// that have not yet ended. Only threads whose terminou is set are joined, and that flag is raised
// as the thread function unwinds, after its stream is gone.
void CaptureSlot::guardar_thread(std::thread thread, std::shared_ptr<std::atomic<bool>> terminou) {
    std::lock_guard<std::mutex> trava(threads_.mutex);
    auto& lista = threads_.lista;
    for (auto it = lista.begin(); it != lista.end();) {
        if (it->second->load()) {
            it->first.join();
            it = lista.erase(it);
        } else {
            ++it;
        }
    }
    lista.emplace_back(std::move(thread), std::move(terminou));
}

// Any error reading /proc/self/exe gives an empty string. filter_apps already drops empty ids, so
// an empty result excludes nothing more.
std::string identificador_proprio() {
    std::error_code erro;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", erro);
    return erro ? std::string() : exe.filename().string();
}

// Keeps pointers into apps next to each sort key; copies are made only for the output.
std::vector<SoundApp> filter_apps(const std::vector<SoundApp>& apps, const std::string& proprio) {
    std::vector<std::pair<std::string, const SoundApp*>> mantidas;
    for (const auto& a : apps) {
        if (a.id.empty() || a.nome.empty()) continue;
        if (a.id == proprio || a.id == k_packaged_id) continue;
        if (a.id.starts_with("com.apple.") &&
            std::find(k_apple_de_midia.begin(), k_apple_de_midia.end(), a.id) == k_apple_de_midia.end())
            continue;
        // The key is the lower-cased name, so "Zebra" and "alpha" sort as "alpha" before "zebra".
        mantidas.emplace_back(minusculas(a.nome), &a);
    }
    // byte order of the UTF-8 text, shorter first on a common prefix
    std::stable_sort(mantidas.begin(), mantidas.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    std::vector<SoundApp> saida;
    for (const auto& [chave, a] : mantidas)
        if (saida.empty() || saida.back().id != a->id) saida.push_back(*a);
    return saida;
}

// Every handler captures vaga by reference, so the slot must outlive the table's use of them.
void register_audio_commands(nucleo::CommandTable& tabela, CaptureSlot& vaga) {
    // Both wait on the sound server (seconds, when it stalls): off the GUI thread.
    tabela.add("audio_apps",
               {.async = true, .run = [&vaga](const Json&, const nucleo::Call&) { return listar(vaga); }});
    // "bundle" is the argument's name in the pages' protocol; it carries an application id.
    tabela.add("audio_capturar", {.arguments = {{"bundle", nucleo::ArgumentType::text}},
                                  .async = true,
                                  .run = [&vaga](const Json& args, const nucleo::Call&) {
                                      return capturar(vaga, args.at("bundle").get<std::string>());
                                  }});
    // Runs synchronously. Resetting the optional destroys the AudioCapture, which only raises a
    // flag, so this command never waits on the sound server.
    tabela.add("audio_parar", {.run = [&vaga](const Json&, const nucleo::Call&) {
                   auto slot = vaga.slot().lock();
                   if (!slot) return Reply::failure(k_travado);
                   (*slot)->reset();
                   return Reply::success(nullptr);
               }});
    // A capture whose stream failed is over: it leaves the slot, and the page's own beat
    // stands in for the levels.
    auto em_curso = [](auto& slot) {
        // Called with the slot locked. It clears a capture whose thread has ended, then reports
        // whether a capture is still held.
        if (**slot && (*slot)->value().ended()) (*slot)->reset();
        return bool(**slot);
    };
    tabela.add("audio_atual", {.run = [&vaga, em_curso](const Json&, const nucleo::Call&) {
                   auto slot = vaga.slot().lock();
                   // Answers null both when there is no capture and when the slot cannot be
                   // locked.
                   if (!slot || !em_curso(slot)) return Reply::success(nullptr);
                   return Reply::success((*slot)->value().app_id());
               }});
    tabela.add("audio_niveis", {.run = [&vaga, em_curso](const Json&, const nucleo::Call&) {
                   auto slot = vaga.slot().lock();
                   if (!slot || !em_curso(slot)) return Reply::success(nullptr);
                   AudioLevels copia;  // zeros stand in for an unreadable record
                   // The levels are copied under their own lock, so the analyzer thread can keep
                   // writing while the reply is built.
                   if (auto niveis = (*slot)->value().levels()->lock()) copia = **niveis;
                   return Reply::success(levels_to_json(copia));
               }});
    // The captured sound after sample `desde`, for the takes' sound track.
    tabela.add("audio_som", {.arguments = {{"desde", nucleo::ArgumentType::natural}},
                             .run = [&vaga, em_curso](const Json& args, const nucleo::Call&) {
                                 auto slot = vaga.slot().lock();
                                 // A capture made without a sound store answers null, just like an
                                 // absent capture.
                                 if (!slot || !em_curso(slot) || !(*slot)->value().som())
                                     return Reply::success(nullptr);
                                 SomRecente::Trecho t =
                                     (*slot)->value().som()->depois_de(args.at("desde").get<std::uint64_t>());
                                 // The PCM comes as base64 text from depois_de, sent together with
                                 // the store's fixed rate k_taxa.
                                 return Reply::success(Json{
                                     {"ate", t.ate}, {"taxa", SomRecente::k_taxa}, {"pcm", std::move(t.pcm_base64)}});
                             }});
}

}  // namespace audio_app
