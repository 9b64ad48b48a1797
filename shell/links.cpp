/*
 * Decides whether a link may go to the system opener by its scheme alone.
 */
#include <shell/links.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace shell {

bool link_externo(std::string_view url) {
    auto dois_pontos = url.find(':');
    if (dois_pontos == std::string_view::npos) return false;
    // The scheme is everything before the first colon, lowercased, so "HTTPS:" passes; a text with
    // no colon is refused.
    std::string esquema(url.substr(0, dois_pontos));
    std::transform(esquema.begin(), esquema.end(), esquema.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    static constexpr std::array<std::string_view, 4> k_permitidos{"http", "https", "mailto", "tel"};
    return std::find(k_permitidos.begin(), k_permitidos.end(), esquema) != k_permitidos.end();
}

}  // namespace shell
