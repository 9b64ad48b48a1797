/*
 * Checks AssetTable and mime_type_for against the table returned by fixture_assets: the sort order
 * and exact lookup of find, resolve through table-driven request cases, and extension matching.
 * Failures print the offending request or path alongside the expectation.
 */
#include <nucleo/asset_table.h>

#include <gtest/gtest.h>

namespace nucleo {
// The table all the cases run against; the assertions below require at least seven entries,
// including "efeitos/glitch.webp", "remote.html", "app.html", "_redirects", "remote/dados.txt" and
// "logo.svg".
AssetTable fixture_assets();

namespace {

TEST(AssetTable, IsSortedByteWiseAndFindsExactPathsOnly) {
    AssetTable t = fixture_assets();
    auto e = t.entries();
    ASSERT_GE(e.size(), 7u);
    // Requiring strictly less between neighbours proves both byte order and the absence of
    // duplicate paths, and find's bisection depends on both.
    for (std::size_t i = 1; i < e.size(); ++i) EXPECT_LT(e[i - 1].path, e[i].path);
    ASSERT_NE(t.find("efeitos/glitch.webp"), nullptr);
    EXPECT_EQ(t.find("efeitos/glitch.webp")->bytes, "RIFF");
    EXPECT_EQ(t.find("efeitos/glitch.webp")->sha256.size(), 64u);
    // find is case-sensitive, so upper case never matches.
    EXPECT_EQ(t.find("EFEITOS/GLITCH.WEBP"), nullptr);
    // Stored paths carry no leading slash, and find does not strip one; only resolve does.
    EXPECT_EQ(t.find("/remote.html"), nullptr);
}

TEST(AssetTable, ResolvesRequestPathsThroughTheThreeCandidates) {
    AssetTable t = fixture_assets();
    struct Caso {
        const char* pedido;
        const char* caminho;  // nullptr: 404
        const char* mime;
    };
    // "/remote/" misses because none of "remote/", "remote/index.html" or "remote/.html" is in the
    // fixture. "/" and "" miss because it has no index.html. "/app%2ehtml" misses because resolve
    // does no percent-decoding.
    const Caso casos[] = {
        {"/remote", "remote.html", "text/html"},
        {"/remote.html", "remote.html", "text/html"},
        {"//app", "app.html", "text/html"},
        {"/remote/", nullptr, ""},
        {"/", nullptr, ""},
        {"", nullptr, ""},
        {"/efeitos/glitch.webp", "efeitos/glitch.webp", "image/webp"},
        {"/EFEITOS/GLITCH.WEBP", nullptr, ""},
        {"/efeitos\\glitch.webp", "efeitos/glitch.webp", "image/webp"},
        {"/_redirects", "_redirects", "application/octet-stream"},
        {"/manifest.webmanifest", "manifest.webmanifest", "application/manifest+json"},
        {"/remote/dados.txt", "remote/dados.txt", "text/plain"},
        {"/logo.svg", "logo.svg", "image/svg+xml"},
        {"/app%2ehtml", nullptr, ""},
    };
    for (const auto& c : casos) {
        AssetMatch a = t.resolve(c.pedido);
        // A null caminho means the request must find nothing, and its mime is not checked.
        if (!c.caminho) {
            EXPECT_EQ(a.asset, nullptr) << c.pedido;
            continue;
        }
        // ASSERT stops this test before asset is dereferenced on a miss.
        ASSERT_NE(a.asset, nullptr) << c.pedido;
        EXPECT_EQ(a.asset->path, c.caminho) << c.pedido;
        EXPECT_EQ(a.mime, c.mime) << c.pedido;
    }
}

TEST(MimeType, ByExtensionIgnoringCase) {
    struct Caso {
        const char* path;
        const char* mime;
    };
    // The cases cover a dot in a folder name, a leading-dot name, a double extension and a
    // trailing dot, all of which fall back to octet-stream.
    const Caso casos[] = {
        {"a.html", "text/html"},
        {"a.JS", "text/javascript"},
        {"x/y.Css", "text/css"},
        {"f.woff2", "font/woff2"},
        {"i.PNG", "image/png"},
        {"noext", "application/octet-stream"},
        {".hidden", "application/octet-stream"},
        {"dir.v2/file", "application/octet-stream"},
        {"a.tar.gz", "application/octet-stream"},
        {"a.", "application/octet-stream"},
    };
    for (const auto& c : casos) EXPECT_EQ(mime_type_for(c.path), c.mime) << c.path;
}

}  // namespace
}  // namespace nucleo
