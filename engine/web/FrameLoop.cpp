#include "engine/sdl/FrameLoop.h"

#include <emscripten.h>

#include "engine/core/Log.h"

namespace engine {
namespace {

bool firstShown = false;

void OneFrame(void* frame) {
  if (!(*static_cast<std::function<bool()>*>(frame))()) {
    Log::Info("lumo: the frame loop ends");
    emscripten_cancel_main_loop();
  }
  if (!firstShown) {
    firstShown = true;
    // The page hides its loading bar and resolves window.lumo.ready.
    EM_ASM({
      if (Module['onFirstFrame']) Module['onFirstFrame']();
    });
  }
}

}  // namespace

void RunFrameLoop(std::function<bool()> frame) {
  // Kept for the life of the page: the browser calls it long after this call has gone.
  auto* kept = new std::function<bool()>(std::move(frame));
  // 0: at the browser's own pace (requestAnimationFrame), which follows the display.
  emscripten_set_main_loop_arg(&OneFrame, kept, 0, 1);
}

}  // namespace engine
