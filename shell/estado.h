#pragma once
// The managed application state: made once before the window shell starts and shared by
// reference with every command until the process ends.

namespace shell {

struct Estado {
    // The stage server handle and the capture slot join here as their subsystems start.
};

}  // namespace shell
