/*
 * Tells whether pid is root or descends from it by reading each parent pid from /proc/<pid>/stat;
 * an unreadable step, reaching pid 1, a pid of 0 or below, or 256 steps gives false.
 */
#include <audio_app/process_ancestry.h>

#include <fstream>
#include <sstream>
#include <string>

namespace audio_app {

bool descends_from(pid_t pid, pid_t root) {
    for (int step = 0; step < 256 && pid > 0; ++step) {
        if (pid == root) return true;
        if (pid == 1) return false;
        // "pid (comm) state ppid ...": comm may itself hold spaces and parentheses
        std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        if (!std::getline(file, line)) return false;
        // The last ')' closes comm.
        auto close = line.rfind(')');
        if (close == std::string::npos) return false;
        std::istringstream rest(line.substr(close + 1));
        char state;
        pid_t parent;
        if (!(rest >> state >> parent)) return false;
        pid = parent;
    }
    return false;
}

}  // namespace audio_app
