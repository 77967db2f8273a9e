#pragma once

#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/scene/Runtime.h"
#include "engine/sdl/SdlEventTranslator.h"
#include "engine/sdl/SdlHandles.h"
#include "engine/sdl/SdlRenderer.h"
#include "engine/ui/DrawList.h"

namespace engine {

// The game's window: portrait and resizable, drawn through SDL's renderer (accelerated where the
// machine has one). The runtime's screen is the window's drawable size in pixels and follows it
// when it is resized; the window's events go to the runtime's input.
class SdlWindow {
 public:
  struct Config {
    std::string title = "Lumo";
    ScreenSize size{540, 960};
    // Paced, frames wait for the display's vsync and never come faster than 60 a second;
    // otherwise as fast as they are drawn (timing).
    bool paced = true;
  };

  // Null, with SDL's reason in error, when no window can be opened (no display).
  static std::unique_ptr<SdlWindow> Open(Runtime& runtime, const Config& config, SpriteManifest sprites,
                                         const std::filesystem::path& fontDir, std::string& error);
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  // Hands the waiting events on; false once the window has been closed.
  bool PumpEvents();
  // Draws the runtime's world; call from Runtime::onDraw.
  void Draw();
  SdlRenderer& Renderer() { return *renderer_; }
  // Draws the runtime's world and writes the frame as PNG (before it is shown); false with an
  // error line. The window draws its own screenshots, since pictures live only in its textures.
  bool SavePng(const std::filesystem::path& file);
  // Shows the frame; paced, it then waits out the rest of a 1/60 s frame where vsync did not.
  void Present();

 private:
  SdlWindow(Runtime& runtime, bool paced) : runtime_(runtime), paced_(paced) {}
  void FollowSize();

  Runtime& runtime_;
  WindowPtr window_;
  RendererPtr sdlRenderer_;
  std::unique_ptr<SdlRenderer> renderer_;  // destroyed first: it holds the SDL renderer's textures
  SdlEventTranslator translator_;
  DrawList list_;
  bool paced_;
  bool open_ = true;
  uint64_t nextFrame_ = 0;  // performance counter
};

}  // namespace engine
