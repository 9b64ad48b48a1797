#include <shell/alocador.h>

#include <cstdlib>  // defines __GLIBC__ on glibc
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace shell {

namespace {
constexpr const char* kVariavel = "MALLOC_MMAP_THRESHOLD_";
constexpr int kLimiar = 1 << 20;
}  // namespace

void fixar_limiar_do_alocador() {
#if defined(__GLIBC__)
    if (std::getenv(kVariavel)) return;  // glibc read it already
    // a fixed threshold also stops glibc from moving the trim threshold along with it, so the
    // top of each arena is still given back
    mallopt(M_MMAP_THRESHOLD, kLimiar);
    ::setenv(kVariavel, "1048576", 0);
#endif
}

}  // namespace shell
