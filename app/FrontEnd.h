#pragma once

#include <filesystem>
#include <memory>

#include "engine/automation/ScriptDriver.h"
#include "engine/scene/Runtime.h"
#include "engine/sdl/AssetPaths.h"
#include "engine/sdl/SdlOffscreen.h"
#include "engine/sdl/SdlWindow.h"
#include "engine/sdl/SpriteManifest.h"

namespace app {

// The lumo program's SDL2 side: the window and its frame loop, the sound, the frame-time overlay,
// screenshots and sharing them. It registers the sprite list with SpriteCatalog at once, so that
// every mode, headless included, sizes sprites alike.
class FrontEnd {
 public:
  // Frames a headless screenshot lets the first scene run before it is taken (half a second).
  static constexpr int kScreenshotFrames = 30;

  // Installs the desktop share sheet, which keeps shared screenshots in the data folder.
  FrontEnd(engine::Runtime& runtime, const std::filesystem::path& dataDir);
  // Drops the SDL mixer and the share sheet and quits SDL.
  ~FrontEnd();
  // Before the runtime goes: it stops drawing through the front end.
  void LetGoOfRuntime();

  // Runs the game in a window until it is closed, or for `frames` frames drawn as fast as they
  // come (0: no limit). Returns the exit code; without a display, says so and returns 1.
  int RunWindow(engine::ScreenSize size, bool showFrameTimes, int frames);
  // Opens the window for a driver script: from then on every frame the script runs is drawn and
  // shown at once, unpaced. False, after saying why, without a display.
  bool OpenScriptWindow(engine::ScreenSize size);
  // Puts the SDL mixer in place of the recording one (silent where there is no audio device).
  void OpenAudio();
  // Lets the first scene run kScreenshotFrames frames, writes the frame to file; the exit code.
  int Screenshot(const std::filesystem::path& file);
  // Draws the current frame offscreen and writes it as PNG; false with an error line.
  bool WriteScreenshot(const std::filesystem::path& file);
  // The driver commands `screenshot FILE`, `compare-screenshot REFERENCE` (a relative reference
  // is read from scriptDir) and `back`.
  void AddDriverCommands(engine::ScriptDriver& driver, const std::filesystem::path& scriptDir);
  // "same", or how the current frame differs from the PNG picture at reference.
  std::string CompareScreenshot(const std::filesystem::path& reference);

 private:
  engine::Runtime& runtime_;
  engine::AssetPaths assets_;
  engine::SpriteManifest sprites_;
  // Draws the current frame into the offscreen renderer, made anew when the screen's size changed.
  engine::SdlOffscreen& DrawOffscreen();

  std::unique_ptr<engine::SdlOffscreen> offscreen_;
  std::unique_ptr<engine::SdlWindow> scriptWindow_;
  engine::SdlWindow* window_ = nullptr;  // the open window, which then draws the screenshots
};

}  // namespace app
