#pragma once
// One analysis frame of sound, each value between 0 and 1.

#include <audio_app/guarded.h>

#include <nlohmann/json.hpp>

#include <array>
#include <memory>

namespace audio_app {

struct AudioLevels {
    float bass = 0;
    float mid = 0;
    float treble = 0;
    float volume = 0;
    std::array<float, 64> spectrum{};
};

// The capture's levels record, shared by its analyzer (writer) and the capture slot (reader).
using SharedLevels = Guarded<AudioLevels>;

// {"bass","mid","treble","volume","spectrum"}: every number the shortest decimal that reads
// back as the same 32-bit float; a value that is not finite becomes null.
nlohmann::json levels_to_json(const AudioLevels& niveis);

}  // namespace audio_app
