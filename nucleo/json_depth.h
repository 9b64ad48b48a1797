#pragma once
// How deep JSON text nests, found without parsing it. Whatever reaches the JSON library (its
// parser, comparison, merge and serialisation all recurse) is checked here first, so deep input
// is refused instead of exhausting the stack.

#include <cstddef>
#include <string_view>

namespace nucleo {

// The remote document needs fewer than ten levels; command arguments add one.
inline constexpr std::size_t k_max_json_depth = 32;

// Whether the text opens more than `limit` arrays or objects inside one another. One pass,
// no recursion; brackets inside strings do not count. Exact for valid JSON; for anything else
// the parser that follows refuses it.
inline bool json_too_deep(std::string_view text, std::size_t limit = k_max_json_depth) {
    std::size_t depth = 0;
    bool in_string = false, escape = false;
    for (char c : text) {
        if (in_string) {
            if (escape) escape = false;
            else if (c == '\\') escape = true;
            else if (c == '"') in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return true;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return false;
}

}  // namespace nucleo
