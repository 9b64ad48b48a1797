#pragma once
// The built front end carried inside the program: desk and projection windows load it
// through the private scheme, phones get it from the stage server.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace nucleo {

struct EmbeddedAsset {
    std::string_view path;  // relative, "/" between folders, no leading "/"
    std::string_view bytes;
    std::string_view sha256;
    std::int64_t modified = 0;
    std::int64_t created = 0;
};

struct AssetMatch {
    const EmbeddedAsset* asset = nullptr;  // none: answer 404
    std::string_view mime;                 // by the matched candidate's extension
};

// Entries sorted by path in ascending byte order.
class AssetTable {
public:
    AssetTable(const EmbeddedAsset* entries, std::size_t count) : entries_(entries, count) {}
    std::span<const EmbeddedAsset> entries() const { return entries_; }
    // Exact, byte-wise, case-sensitive lookup by bisection.
    const EmbeddedAsset* find(std::string_view path) const;
    // A request path as received (before any query, not percent-decoded) to an entry: leading
    // slashes dropped ("" becomes "index.html"), then p, p-without-trailing-slashes +
    // "/index.html" and p + ".html" are tried in that order, backslashes read as "/".
    AssetMatch resolve(std::string_view request_path) const;

private:
    std::span<const EmbeddedAsset> entries_;
};

// Content type by extension, ignoring letter case; no charset.
std::string_view mime_type_for(std::string_view path);

// The table built from the front end's build output.
AssetTable web_assets();

}  // namespace nucleo
