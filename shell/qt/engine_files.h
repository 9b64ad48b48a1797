#pragma once
// The web engine's data files, looked for before the engine starts: without them it aborts
// deep inside Chromium, far from a message an operator can act on.

#include <optional>
#include <string>

namespace shell {

// The first engine file that is missing, as a message naming the file and the package that
// ships it; nothing when all are there. Honours the engine's own QTWEBENGINE_RESOURCES_PATH,
// QTWEBENGINE_LOCALES_PATH and QTWEBENGINE_PROCESS_PATH.
std::optional<std::string> missing_engine_file();

}  // namespace shell
