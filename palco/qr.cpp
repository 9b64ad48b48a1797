#include <palco/qr.h>

#include <qrencode.h>

#include <algorithm>
#include <memory>

namespace palco {

std::string desenhar_qr(std::string_view texto) {
    std::string entrada(texto);
    if (entrada.find('\0') != std::string::npos) return {};
    // version 0: the smallest that holds the data. The address is encoded as one 8-bit run:
    // a 45-character address then takes version 4 (33 modules, a 246-pixel drawing), the size
    // the desk's panel is laid out for; splitting off the alphanumeric run would squeeze it
    // into version 3.
    std::unique_ptr<QRcode, decltype(&QRcode_free)> qr(QRcode_encodeString8bit(entrada.c_str(), 0, QR_ECLEVEL_M),
                                                       &QRcode_free);
    if (!qr) return {};

    const int m = qr->width;
    const int w = m + 8;
    const int u = std::max(1, (220 + w - 1) / w);
    const std::string lado = std::to_string(w * u);
    const std::string su = std::to_string(u);

    std::string svg;
    svg.reserve(64 * 1024);
    svg += "<?xml version=\"1.0\" standalone=\"yes\"?>\n";
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" + lado + "\" height=\"" + lado +
           "\" viewBox=\"0 0 " + lado + " " + lado + "\" shape-rendering=\"crispEdges\">";
    svg += "<rect x=\"0\" y=\"0\" width=\"" + lado + "\" height=\"" + lado + "\" fill=\"#f5f0e6\"/>";
    svg += "<path fill=\"#070512\" d=\"";
    for (int linha = 0; linha < m; ++linha)
        for (int coluna = 0; coluna < m; ++coluna)
            if (qr->data[linha * m + coluna] & 1) {
                // appended piece by piece: no temporary string per module
                svg.append("M").append(std::to_string((4 + coluna) * u)).append(" ");
                svg.append(std::to_string((4 + linha) * u)).append("h").append(su).append("v").append(su);
                svg.append("h-").append(su).append("z");
            }
    svg += "\"/></svg>\n";
    return svg;
}

}  // namespace palco
