#pragma once
// How the native process's C allocator hands big blocks back to the system.

namespace shell {

// Blocks of 1 MiB and more get their own mappings, returned to the system when freed.
// glibc otherwise raises its mapping threshold each time such a block is freed, up to 32 MiB;
// from then on the web engine's big blocks (the software-GL frames of the desk, 8 MiB each at
// 1080) come from its threads' arenas, and their churn during a take leaves 70-100 MiB of free
// but resident pages behind. Call first thing in main, before any thread starts.
void fixar_limiar_do_alocador();

}  // namespace shell
