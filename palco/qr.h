#pragma once

#include <string>
#include <string_view>

namespace palco {

// The QR code of a text at level M (smallest version, 8-bit mode) drawn as a standalone SVG:
// a quiet zone of 4 modules, module size ceil(220 / width), dark "#070512" on "#f5f0e6".
// Empty text when the text cannot be encoded.
std::string desenhar_qr(std::string_view texto);

}  // namespace palco
