#pragma once
// The remote state document: the show as the desk last published it plus the requests phones
// leave for the desk. One JSON object in memory behind one lock; every write goes through
// aplicar_patch.

#include <palco/limites_documento.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace palco {

using Json = nlohmann::json;

// The serialised document's ceiling. Every write costs one copy and one serialisation of the
// whole document, so it may not grow without end; a show's document is a few kilobytes.
inline constexpr std::size_t k_limite_documento = 1024 * 1024;

// The document the server starts with; httpsPorta is the HTTPS port or null.
Json documento_inicial(std::optional<std::uint16_t> https_porta);

// Compact JSON text, members in ascending byte order (the object type is a sorted map).
// Invalid UTF-8 in a text never throws: it is replaced.
std::string serializar(const Json& valor);

// Merges patch into alvo: objects member by member at every depth, anything else replaces.
void mesclar(Json& alvo, const Json& patch);

// Its implicit move and destructor run nlohmann's own, which the exception check cannot prove
// quiet (taking nested values apart, for one, fills a std::vector); they are noexcept all the
// same, so a failure there ends the program, as running out of memory does anywhere else.
struct ResultadoPatch {  // NOLINT(bugprone-exception-escape)
    // grande: the document would pass k_limite_documento; fora_do_limite: a member would pass
    // its own bound (limites_documento.h), named in membro. Nothing changed in either case.
    enum class Tipo { aplicado, conflito, recusado, grande, fora_do_limite };
    Tipo tipo = Tipo::aplicado;
    Json documento;                            // the document after the write, or with conflito true; null otherwise
    std::shared_ptr<const std::string> texto;  // documento serialised; null otherwise
    std::string membro;
};

// The document as phones read it over the network, with a validator that names this version.
struct LeituraPublica {
    std::shared_ptr<const std::string> texto;
    std::string etag;  // a quoted HTTP entity tag, unique to this run and version
};

class RemoteStateStore {
public:
    explicit RemoteStateStore(Json inicial);

    // A copy of the document.
    Json ler() const;
    // The document's serialised bytes, shared: made once per accepted write.
    std::shared_ptr<const std::string> ler_texto() const;
    // The document without the camera's answers (camCel.respostas), which carry what a receiver
    // needs to take the phone's video: they go only to holders of the key (the desk through
    // the native side, a writer in its answer). Shared, made once per accepted write.
    LeituraPublica ler_publico() const;

    // Strips version, updatedAt, conflito and httpsPorta, checks the seVersao precondition,
    // merges and stamps version and updatedAt. A new comando replaces the last one whole. A
    // patch that is not an object is refused and changes nothing: letting it through would
    // replace the whole show. A patch that would take the document past k_limite_documento
    // changes nothing either, and so does one that takes a member past its bound. Camera
    // signalling entries are bounded and expire (podar_sinais).
    ResultadoPatch aplicar_patch(Json patch);

private:
    mutable std::mutex trava_;
    Json documento_;
    std::uint64_t geracao_ = 0;                         // bumped by every write
    mutable std::shared_ptr<const std::string> texto_;  // serialised document, or null
    mutable std::uint64_t geracao_do_texto_ = 0;
    mutable std::shared_ptr<const std::string> publico_;  // the public text, or null
    mutable std::uint64_t geracao_do_publico_ = 0;
    const std::string semente_;  // tells this run's entity tags from another run's
    TemposDeSinal tempos_de_sinal_;
};

// Milliseconds since the Unix epoch, 0 before it.
std::int64_t agora_ms();

}  // namespace palco
