/*
 * Compresses a whole buffer to gzip with a single deflate call, and reads an Accept-Encoding
 * header value to decide whether a client takes gzip.
 */
#include <palco/compressao.h>

#include <zlib.h>

#include <algorithm>
#include <cctype>

namespace palco {

std::optional<std::string> gzip(std::string_view dados) {
    z_stream z{};
    // 15 window bits + 16: a gzip header and trailer instead of zlib's; level 6 is zlib's default
    if (deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) return std::nullopt;
    // deflateBound gives the worst-case output size, so a single Z_FINISH call can finish the
    // stream.
    std::string saida(deflateBound(&z, uLong(dados.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(dados.data()));
    z.avail_in = uInt(dados.size());
    z.next_out = reinterpret_cast<Bytef*>(saida.data());
    z.avail_out = uInt(saida.size());
    int r = deflate(&z, Z_FINISH);
    // The output is trimmed to the bytes actually written before the result code is checked.
    saida.resize(z.total_out);
    deflateEnd(&z);
    if (r != Z_STREAM_END) return std::nullopt;
    return saida;
}

bool aceita_gzip(std::string_view v) {
    while (!v.empty()) {
        // Takes the text up to the next comma, or the rest of the value when no comma remains.
        std::string_view item = v.substr(0, v.find(','));
        // min keeps the last item, which has no trailing comma, from removing more than is left.
        v.remove_prefix(std::min(v.size(), item.size() + 1));
        std::string t;
        for (char c : item)
            if (c != ' ' && c != '\t') t += char(std::tolower(static_cast<unsigned char>(c)));
        std::string_view s(t);
        // Spaces and case are dropped first, so "GZip ; Q=0.5" is compared as "gzip;q=0.5".
        if (s.substr(0, s.find(';')) != "gzip") continue;
        auto q = s.find(";q=");
        if (q == std::string_view::npos) return true;
        std::string_view valor = s.substr(q + 3);
        // q=0, q=0.0, q=0.000: refused; anything else takes it
        return valor.find_first_not_of("0.") != std::string_view::npos;
    }
    return false;
}

}  // namespace palco
