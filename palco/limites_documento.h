#pragma once
// What each member of the remote state document may hold. A phone that holds the key can still
// write only what the pages expect, in sizes the pages can draw from: a known member is bounded
// in serialised bytes and, for lists and maps, in entries; a member the system does not know
// is kept only while small, and only a few of them. The bounds together stay well under the
// document's ceiling, so no member can crowd the desk's publication out.

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstddef>
#include <map>
#include <optional>
#include <string>

namespace palco {

inline constexpr std::size_t k_membro_desconhecido_bytes = 1024;
inline constexpr std::size_t k_membros_desconhecidos = 16;

// Camera signalling: offers and answers per receiver, each this many at most (null entries
// left by finished connections go first), each dropped this long after it was last written.
inline constexpr std::size_t k_sinais_por_lista = 8;
inline constexpr auto k_validade_sinal = std::chrono::seconds(120);

// The first member of doc (among those named in patch) that passes its bound, or none.
std::optional<std::string> membro_fora_do_limite(const nlohmann::json& doc, const nlohmann::json& patch);

// The times the signalling entries were last written, keyed "ofertas/<id>" and
// "respostas/<id>"; kept by the store beside the document.
using TemposDeSinal = std::map<std::string, std::chrono::steady_clock::time_point>;

// Stamps the entries patch writes, then drops from doc's camCel the entries past their time and,
// past k_sinais_por_lista, the null entries and then the oldest.
void podar_sinais(nlohmann::json& doc, const nlohmann::json& patch, TemposDeSinal& tempos,
                  std::chrono::steady_clock::time_point agora);

}  // namespace palco
