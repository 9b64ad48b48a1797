/*
 * Enforces the member bounds and the camera-signalling pruning declared in limites_documento.h. A
 * table sorted by name gives each known member a ceiling in serialised bytes and, for lists and
 * maps, in entries. membro_fora_do_limite measures each member a patch names as it stands in the
 * document. podar_sinais rebuilds the signalling timestamps from the entries it keeps, so the map
 * it fills is the one to pass in on the next call.
 */
#include <palco/limites_documento.h>

#include <algorithm>
#include <string_view>
#include <vector>

namespace palco {

namespace {

// One row of the bound table. The entradas count is checked only when the member's value is an
// array or an object.
struct Limite {
    std::string_view nome;
    std::size_t bytes;     // serialised
    std::size_t entradas;  // of a list or a map; 0 for neither
};

// Generous for any real show (four layers, a few hundred scenes, a long app list), tiny next
// to what a page can choke on. Sorted by name.
constexpr Limite k_limites[] = {
    {"audio", 64 * 1024, 16},   {"audioSource", 256, 0},    {"audioStarted", 64, 0},    {"camCel", 256 * 1024, 8},
    {"camadas", 32 * 1024, 32}, {"cameraAtual", 1024, 0},   {"cameraLigada", 64, 0},    {"cameras", 16 * 1024, 64},
    {"cenaAtiva", 256, 0},      {"cenas", 128 * 1024, 512}, {"comando", 4096, 8},       {"comandoFeito", 256, 0},
    {"httpsPorta", 64, 0},      {"keystone", 1024, 16},     {"keystoneEnabled", 64, 0}, {"legenda", 4096, 16},
    {"liveDwellSec", 64, 0},    {"liveMode", 64, 0},        {"lookAtivo", 256, 0},      {"params", 4096, 64},
    {"preset", 256, 0},         {"rack", 4096, 64},         {"renderRes", 256, 0},      {"resolucaoAdaptativa", 64, 0},
    {"sensitivity", 64, 0},     {"transicaoCorte", 64, 0},  {"updatedAt", 64, 0},       {"version", 64, 0},
};

// Binary search over k_limites, which works only because the table is in ascending byte order of
// name. A name missing from the table yields null and is treated as unknown.
const Limite* limite_de(std::string_view nome) {
    auto it = std::lower_bound(std::begin(k_limites), std::end(k_limites), nome,
                               [](const Limite& l, std::string_view n) { return l.nome < n; });
    return it != std::end(k_limites) && it->nome == nome ? &*it : nullptr;
}

// Compact dump that replaces invalid UTF-8, so measuring never throws. The result is the
// serialised byte count.
std::size_t tamanho(const nlohmann::json& v) {
    return v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).size();
}

}  // namespace

std::optional<std::string> membro_fora_do_limite(const nlohmann::json& doc, const nlohmann::json& patch) {
    if (!doc.is_object() || !patch.is_object()) return std::nullopt;
    // Only members the patch names are measured, and a name the document lacks is skipped. A
    // member this write does not touch is never blamed for it.
    for (auto it = patch.begin(); it != patch.end(); ++it) {
        auto atual = doc.find(it.key());
        if (atual == doc.end()) continue;
        const Limite* l = limite_de(it.key());
        // An unknown member gets k_membro_desconhecido_bytes and no entry count: a 2000-byte
        // unknown value is refused, while a 500-byte one passes.
        std::size_t bytes = l ? l->bytes : k_membro_desconhecido_bytes;
        std::size_t entradas = l ? l->entradas : 0;
        // counted first: a huge list is refused without serialising it
        if ((atual->is_array() || atual->is_object()) && entradas > 0 && atual->size() > entradas) return it.key();
        if (tamanho(*atual) > bytes) return it.key();
    }
    // The count of unknown members covers the whole document, but a key is returned only if this
    // patch names an unknown member. With 17 unknown members present and a patch writing only
    // known ones, the result is none.
    std::size_t desconhecidos =
        std::count_if(doc.items().begin(), doc.items().end(), [](const auto& par) { return !limite_de(par.key()); });
    if (desconhecidos > k_membros_desconhecidos) {
        for (auto it = patch.begin(); it != patch.end(); ++it)
            if (!limite_de(it.key())) return it.key();
    }
    return std::nullopt;
}

void podar_sinais(nlohmann::json& doc, const nlohmann::json& patch, TemposDeSinal& tempos,
                  std::chrono::steady_clock::time_point agora) {
    auto cam = doc.is_object() ? doc.find("camCel") : doc.end();
    const nlohmann::json* escrito = nullptr;
    if (patch.is_object())
        if (auto p = patch.find("camCel"); p != patch.end() && p->is_object()) escrito = &*p;
    TemposDeSinal novos;
    for (const char* lista : {"ofertas", "respostas"}) {
        const std::string prefixo = std::string(lista) + "/";
        if (cam == doc.end() || !cam->is_object()) break;
        auto entradas = cam->find(lista);
        if (entradas == cam->end() || !entradas->is_object()) continue;
        const nlohmann::json* escritas = nullptr;
        if (escrito)
            if (auto e = escrito->find(lista); e != escrito->end() && e->is_object()) escritas = &*e;

        struct Entrada {
            std::string id;
            std::chrono::steady_clock::time_point quando;
            bool nula;
        };
        std::vector<Entrada> vivas;
        for (auto it = entradas->begin(); it != entradas->end(); ++it) {
            auto t = tempos.find(prefixo + it.key());
            bool agora_escrita = escritas && escritas->contains(it.key());
            // An entry is stamped now when this patch writes it or when it has no recorded time;
            // otherwise it keeps its recorded time.
            auto quando = agora_escrita || t == tempos.end() ? agora : t->second;
            vivas.push_back({it.key(), quando, it->is_null()});
        }
        // past their time, then nulls before live entries, older before newer
        std::sort(vivas.begin(), vivas.end(), [](const Entrada& a, const Entrada& b) {
            if (a.nula != b.nula) return a.nula;
            return a.quando < b.quando;
        });
        // With 11 entries and a limit of 8, sobra is 3, so the first three in sort order are
        // erased whether or not they are past their time.
        std::size_t sobra = vivas.size() > k_sinais_por_lista ? vivas.size() - k_sinais_por_lista : 0;
        for (const Entrada& e : vivas) {
            bool vencida = agora - e.quando > k_validade_sinal;
            if (vencida || sobra > 0) {
                if (sobra > 0) --sobra;
                entradas->erase(e.id);
            } else {
                novos.emplace(prefixo + e.id, e.quando);
            }
        }
    }
    // The map is rebuilt from the survivors only, so erased ids are forgotten, and so are all
    // times when camCel is missing.
    tempos = std::move(novos);
}

}  // namespace palco
