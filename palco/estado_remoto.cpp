/*
 * Holds the shared stage document under a mutex. Readers get copies or cached serialisations, and
 * writers send merge patches with an optional version precondition. A generation counter tags the
 * document, and the full and public text caches are each reused only while their recorded
 * generation matches. An applied patch bumps version, updatedAt and generation and caches the new
 * full text. Public ETags join the generation to a seed picked at construction, so tags from
 * separate runs differ.
 */
#include <palco/estado_remoto.h>

#include <chrono>
#include <limits>

namespace palco {

// The HTTPS port is null when no HTTPS listener is given.
Json documento_inicial(std::optional<std::uint16_t> https_porta) {
    Json params = {{"intensity", 0.7},           {"speed", 1.0}, {"hue", 0.5},  {"reactivity", 0.7},
                   {"colorMode", "psychedelic"}, {"blend", 0.3}, {"zoom", 1.0}, {"warp", 0.3}};
    return Json{
        {"version", 1},
        {"updatedAt", 0},
        {"httpsPorta", https_porta ? Json(*https_porta) : Json(nullptr)},
        {"preset", "fractal"},
        {"params", params},
        {"audioStarted", false},
        {"audioSource", "mic"},
        {"sensitivity", 1.0},
        {"camadas", Json::array()},
        {"rack", Json::object()},
        {"liveMode", false},
        {"liveDwellSec", 20},
        {"transicaoCorte", true},
        {"renderRes", "auto"},
        {"cameraLigada", false},
        {"cameraAtual", nullptr},
        {"cameras", Json::array()},
        {"cenas", Json::array()},
        {"cenaAtiva", nullptr},
        {"lookAtivo", nullptr},
        {"comando", nullptr},
        {"comandoFeito", nullptr},
        {"camCel", nullptr},
    };
}

// Serialises compactly; invalid UTF-8 is replaced instead of throwing.
std::string serializar(const Json& valor) { return valor.dump(-1, ' ', false, Json::error_handler_t::replace); }

// Objects merge member by member at every level, while any other value, including arrays and null,
// replaces the old one. Example: {"params":{"hue":0.5,"zoom":1}} patched with
// {"params":{"hue":0.9}} keeps zoom and sets hue to 0.9.
void mesclar(Json& alvo, const Json& patch) {
    if (!alvo.is_object() || !patch.is_object()) {
        alvo = patch;
        return;
    }
    for (auto it = patch.begin(); it != patch.end(); ++it) {
        auto atual = alvo.find(it.key());
        if (atual != alvo.end() && atual->is_object() && it->is_object()) mesclar(*atual, *it);
        else alvo[it.key()] = *it;
    }
}

namespace {

// A version counts only as a JSON integer inside the signed 64-bit range.
std::optional<std::int64_t> como_versao(const Json* v) {
    if (!v) return std::nullopt;
    if (v->is_number_unsigned()) {
        auto u = v->get<std::uint64_t>();
        // Values above INT64_MAX are not versions.
        if (u > std::uint64_t(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
        return std::int64_t(u);
    }
    // Floats such as 3.0 are not versions.
    if (v->is_number_integer()) return v->get<std::int64_t>();
    return std::nullopt;
}

const Json* membro(const Json& obj, const char* nome) {
    if (!obj.is_object()) return nullptr;
    auto it = obj.find(nome);
    return it == obj.end() ? nullptr : &*it;
}

}  // namespace

std::int64_t agora_ms() {
    auto d = std::chrono::system_clock::now().time_since_epoch();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
    // A clock before the epoch reads as 0.
    return ms < 0 ? 0 : ms;
}

// The seed mixes the monotonic clock count with wall-clock milliseconds, so each construction gets
// a different ETag suffix.
RemoteStateStore::RemoteStateStore(Json inicial)
    : documento_(std::move(inicial)),
      semente_(std::to_string(std::chrono::steady_clock::now().time_since_epoch().count() ^ agora_ms())) {}

Json RemoteStateStore::ler() const {
    std::lock_guard lock(trava_);
    return documento_;
}

std::shared_ptr<const std::string> RemoteStateStore::ler_texto() const {
    Json copia;
    std::uint64_t geracao;
    {
        std::lock_guard lock(trava_);
        // The cached text is handed out as a shared_ptr, so a caller keeps it after a write
        // replaces the cache.
        if (texto_ && geracao_do_texto_ == geracao_) return texto_;
        copia = documento_;
        geracao = geracao_;
    }
    // serialise outside the lock, then keep it unless a write got in first
    auto texto = std::make_shared<const std::string>(serializar(copia));
    std::lock_guard lock(trava_);
    // A write that landed in between advanced geracao_, so this older text is still returned but
    // not cached.
    if (geracao == geracao_) {
        texto_ = texto;
        geracao_do_texto_ = geracao;
    }
    return texto;
}

// Like ler_texto, but camCel.respostas is removed from the copy. The ETag for generation 7 reads
// "7-<seed>" in quotes.
LeituraPublica RemoteStateStore::ler_publico() const {
    Json copia;
    std::uint64_t geracao;
    {
        std::lock_guard lock(trava_);
        geracao = geracao_;
        // The tag comes from the generation read together with the copy, so the tag and the text
        // always describe the same state.
        std::string etag = "\"" + std::to_string(geracao) + "-" + semente_ + "\"";
        if (publico_ && geracao_do_publico_ == geracao) return {publico_, std::move(etag)};
        copia = documento_;
    }
    if (copia.is_object())
        if (auto cam = copia.find("camCel"); cam != copia.end() && cam->is_object()) cam->erase("respostas");
    auto texto = std::make_shared<const std::string>(serializar(copia));
    std::lock_guard lock(trava_);
    if (geracao == geracao_) {
        publico_ = texto;
        geracao_do_publico_ = geracao;
    }
    return {texto, "\"" + std::to_string(geracao) + "-" + semente_ + "\""};
}

ResultadoPatch RemoteStateStore::aplicar_patch(Json patch) {
    // A non-object patch is refused without taking the lock.
    if (!patch.is_object()) return {ResultadoPatch::Tipo::recusado, nullptr, nullptr, {}};
    // Members the server owns are stripped, so no writer sets them.
    patch.erase("version");
    patch.erase("updatedAt");
    patch.erase("conflito");
    // The HTTPS port is the server's own fact: no writer may change what phones are told.
    patch.erase("httpsPorta");
    std::optional<std::int64_t> precondicao;
    // seVersao is only a precondition and is never stored; a value that is not an integer in range
    // leaves no precondition.
    if (auto it = patch.find("seVersao"); it != patch.end()) {
        precondicao = como_versao(&*it);
        patch.erase(it);
    }

    ResultadoPatch r;
    std::lock_guard lock(trava_);
    // A missing or non-integer version counts as 0.
    std::int64_t atual = como_versao(membro(documento_, "version")).value_or(0);
    // Example: the document is at version 5 and the patch says seVersao 4, so nothing changes and
    // the answer is the current document.
    if (precondicao && *precondicao != atual) {
        r.tipo = ResultadoPatch::Tipo::conflito;
        r.documento = documento_;
        // conflito is set only on the copy sent back, never stored.
        if (r.documento.is_object()) r.documento["conflito"] = true;
        r.texto = std::make_shared<const std::string>(serializar(r.documento));
        return r;
    }
    // merged into a copy, kept only if it fits
    Json novo = documento_;
    // A command is one request: a new one replaces the last whole, so a command without
    // valor never carries the previous command's valor.
    if (auto c = patch.find("comando"); c != patch.end() && novo.is_object()) {
        // The new comando replaces the old one whole instead of merging into it.
        novo["comando"] = std::move(*c);
        patch.erase(c);
        mesclar(novo, patch);
        patch["comando"] = nullptr;  // named again, so its bound is checked below
    } else {
        mesclar(novo, patch);
    }
    // The signal times are also copied, and they are committed only together with the document.
    TemposDeSinal tempos = tempos_de_sinal_;
    podar_sinais(novo, patch, tempos, std::chrono::steady_clock::now());
    // A refusal here leaves the document, signal times and generation unchanged.
    if (auto membro = membro_fora_do_limite(novo, patch)) {
        r.tipo = ResultadoPatch::Tipo::fora_do_limite;
        r.membro = std::move(*membro);
        return r;
    }
    if (novo.is_object()) {
        // The version goes up by one, for example 5 to 6.
        novo["version"] = atual + 1;
        novo["updatedAt"] = agora_ms();
    }
    auto texto = std::make_shared<const std::string>(serializar(novo));
    // The size is checked on the final text, after version and updatedAt are stamped; an oversized
    // result changes nothing.
    if (texto->size() > k_limite_documento) return {ResultadoPatch::Tipo::grande, nullptr, nullptr, {}};
    documento_ = novo;
    tempos_de_sinal_ = std::move(tempos);
    // The full-text cache is set to this text; the public cache no longer matches the generation,
    // so the next public read rebuilds it.
    ++geracao_;
    texto_ = texto;
    geracao_do_texto_ = geracao_;
    r.documento = std::move(novo);
    r.texto = std::move(texto);
    return r;
}

}  // namespace palco
