#pragma once
// What the web engine needs before the application exists.

namespace shell {

// Engine switches and environment, set before the engine starts:
// - WebGL must not be blocklisted on software or older GL drivers, since every picture of
//   the show is WebGL (the engine reads its switches from QTWEBENGINE_CHROMIUM_FLAGS; ours
//   are added to whatever the user set there);
// - Chromium's sandbox cannot run as root, so it is turned off there.
void preparar_ambiente_do_motor();

}  // namespace shell
