#include <audio_app/levels.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace audio_app {

namespace {

// The shortest decimal that reads back as this float, held as the double that decimal names:
// the JSON writer prints a double by its own shortest form, which is then that same decimal.
nlohmann::json numero(float valor) {
    if (!std::isfinite(valor)) return nullptr;
    char texto[32];
    auto fim = std::to_chars(texto, texto + sizeof texto - 1, valor).ptr;
    *fim = '\0';
    return std::strtod(texto, nullptr);
}

}  // namespace

nlohmann::json levels_to_json(const AudioLevels& niveis) {
    nlohmann::json espectro = nlohmann::json::array();
    for (float v : niveis.spectrum) espectro.push_back(numero(v));
    nlohmann::json j = nlohmann::json::object();
    j["bass"] = numero(niveis.bass);
    j["mid"] = numero(niveis.mid);
    j["treble"] = numero(niveis.treble);
    j["volume"] = numero(niveis.volume);
    j["spectrum"] = std::move(espectro);
    return j;
}

}  // namespace audio_app
