#include "alocador.h"

#include <cstdlib>  // defines __GLIBC__ on glibc
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace shell {

void fixar_limiar_do_alocador() {
#if defined(__GLIBC__)
    // a fixed threshold also stops glibc from moving the trim threshold along with it, so the
    // top of each arena is still given back
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
}

}  // namespace shell
