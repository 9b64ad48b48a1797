#pragma once
// How deep JSON text nests, found without parsing it. Whatever reaches the JSON library (its
// parser, comparison, merge and serialisation all recurse) is checked here first, so deep input
// is refused instead of exhausting the stack.

#include <cstddef>
#include <string_view>

namespace shell {

// The remote document needs fewer than ten levels; command arguments add one.
inline constexpr std::size_t k_profundidade_json = 32;

// Whether the text opens more than `limite` arrays or objects inside one another. One pass,
// no recursion; brackets inside strings do not count. Exact for valid JSON; for anything else
// the parser that follows refuses it.
inline bool json_fundo_demais(std::string_view texto, std::size_t limite = k_profundidade_json) {
    std::size_t profundidade = 0;
    bool em_texto = false, escape = false;
    for (char c : texto) {
        if (em_texto) {
            if (escape) escape = false;
            else if (c == '\\') escape = true;
            else if (c == '"') em_texto = false;
        } else if (c == '"') {
            em_texto = true;
        } else if (c == '[' || c == '{') {
            if (++profundidade > limite) return true;
        } else if ((c == ']' || c == '}') && profundidade > 0) {
            --profundidade;
        }
    }
    return false;
}

}  // namespace shell
