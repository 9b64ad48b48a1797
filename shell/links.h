#pragma once

#include <string_view>

namespace shell {

// Only these leave the program for the system's browser or mail program: http, https,
// mailto and tel. Anything else a page links to (file:, javascript:, the program's own
// scheme) never reaches the system opener.
bool link_externo(std::string_view url);

}  // namespace shell
