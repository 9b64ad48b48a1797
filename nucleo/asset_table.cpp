/*
 * Maps request paths to entries of a table of embedded files sorted by path, and names a content
 * type by extension. resolve strips and normalises the request, then tries up to three candidate
 * names through find, which bisects the sorted span. The first candidate that hits supplies both
 * the entry and, through mime_type_for, the type. The class keeps no state beyond the span it was
 * built with.
 */
#include <nucleo/asset_table.h>

#include <algorithm>
#include <array>
#include <string>
#include <utility>

namespace nucleo {

const EmbeddedAsset* AssetTable::find(std::string_view path) const {
    // lower_bound is only correct if entries_ is sorted ascending by the same bytewise string_view
    // comparison used here.
    auto it = std::lower_bound(entries_.begin(), entries_.end(), path,
                               [](const EmbeddedAsset& a, std::string_view p) { return a.path < p; });
    // lower_bound yields the first entry not less than path, which may be a different path, so
    // equality is checked to make the match exact.
    if (it == entries_.end() || it->path != path) return nullptr;
    return &*it;
}

AssetMatch AssetTable::resolve(std::string_view request_path) const {
    std::string_view p = request_path;
    while (!p.empty() && p.front() == '/') p.remove_prefix(1);
    // The text is copied into an owned string so the candidates can be built from it; a request of
    // "" or "/" becomes "index.html".
    std::string base = p.empty() ? std::string("index.html") : std::string(p);
    std::string_view t = base;
    while (!t.empty() && t.back() == '/') t.remove_suffix(1);

    // Example: "/remote/" gives base "remote/" and t "remote", so the candidates are "remote/",
    // "remote/index.html" and "remote/.html". Each candidate is a copy, so replacing backslashes
    // never alters base.
    for (std::string candidate : {base, std::string(t) + "/index.html", base + ".html"}) {
        std::replace(candidate.begin(), candidate.end(), '\\', '/');
        // The type comes from the candidate that matched, not from the request, so "/remote"
        // served from "remote.html" is text/html.
        if (const EmbeddedAsset* a = find(candidate)) return {a, mime_type_for(candidate)};
    }
    return {};
}

namespace {

bool equals_ignoring_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

}  // namespace

std::string_view mime_type_for(std::string_view path) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 9> k_types{{
        {"html", "text/html"},
        {"js", "text/javascript"},
        {"css", "text/css"},
        {"txt", "text/plain"},
        {"png", "image/png"},
        {"svg", "image/svg+xml"},
        {"webp", "image/webp"},
        {"woff2", "font/woff2"},
        {"webmanifest", "application/manifest+json"},
    }};
    // Only the last segment is searched for a dot, so "dir.v2/file" has no extension.
    auto segment = path.substr(path.rfind('/') == std::string_view::npos ? 0 : path.rfind('/') + 1);
    auto dot = segment.rfind('.');
    // a segment whose only dot leads it (".env") has no extension
    if (dot == std::string_view::npos || dot == 0) return "application/octet-stream";
    // The extension is whatever follows the last dot: "a.tar.gz" gives "gz", which is not listed;
    // "a." gives "", which matches nothing.
    auto ext = segment.substr(dot + 1);
    for (const auto& [e, type] : k_types)
        if (equals_ignoring_case(e, ext)) return type;
    return "application/octet-stream";
}

}  // namespace nucleo
