#pragma once
// gzip for answers: the document and the text assets go to phones compressed when they ask for
// it, a tenth of the bytes on the venue's Wi-Fi.

#include <optional>
#include <string>
#include <string_view>

namespace palco {

// The gzip stream of dados, or none when zlib fails.
std::optional<std::string> gzip(std::string_view dados);

// Whether an Accept-Encoding value takes gzip (listed, and not with q=0).
bool aceita_gzip(std::string_view accept_encoding);

}  // namespace palco
