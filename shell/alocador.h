#pragma once
// How the C allocator of the program's processes hands big blocks back to the system.

namespace shell {

// Blocks of 1 MiB and more get their own mappings, returned to the system when freed, in this
// process and in the web engine's processes it starts (they read it from the environment).
// glibc otherwise raises its mapping threshold each time such a block is freed, up to 32 MiB;
// from then on big blocks (the software-GL frames of the desk, 8 MiB each at 1080, and the
// video encoder's frames) come from the threads' arenas, and their churn during a take leaves
// tens of MiB of free but resident pages behind, more minute after minute. A threshold the user
// set in the environment is kept. Call first thing in main, before any thread starts.
void fixar_limiar_do_alocador();

}  // namespace shell
