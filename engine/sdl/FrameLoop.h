#pragma once

#include <functional>

namespace engine {

// Calls frame once a frame until it returns false. The desktop loops here and then returns. The
// browser calls frame from its animation frames, on the main thread, and this call never returns:
// frame must own what it uses (the caller's stack is gone), and no code after the call runs.
void RunFrameLoop(std::function<bool()> frame);

}  // namespace engine
