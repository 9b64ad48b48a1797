#pragma once
// Which processes are the program's own: a process and everything it started, found by walking
// the parent chain in /proc. The capture leaves the program's own sound out by this.

#include <sys/types.h>

namespace audio_app {

// true when pid is `root` or one of its descendants
bool descends_from(pid_t pid, pid_t root);

}  // namespace audio_app
