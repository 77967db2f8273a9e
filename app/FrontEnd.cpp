/*
 * Draws the running game through SDL, into a window or into an offscreen picture, and saves or
 * compares what was drawn. While a window is open the runtime draws through onDraw; without one, a
 * picture is made on demand from the runtime's world. window_ tells the two cases apart and so
 * decides where a screenshot comes from. The onDraw hook and the share sheet point back into this
 * object, so both have to be cleared before it goes.
 */
#include "app/FrontEnd.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/Services.h"
#include "engine/sdl/DesktopShareSheet.h"
#include "engine/sdl/FrameLoop.h"
#include "engine/sdl/SdlAudioMixer.h"
#include "engine/sdl/SdlWindow.h"
#include "engine/ui/BackHandler.h"
#include "engine/ui/DrawList.h"
#include "game/services/FPSDesp.h"

namespace app {
namespace {

// A long stall (a debugger, a suspended laptop) counts as one slow frame, not as a jump.
constexpr int64_t kLongestFrameMicros = engine::Clock::kMicros / 10;

// Screen y grows upwards here: on a screen 960 high with a label of 40, the strip runs from 920 to
// 960, the top edge.
void DrawFrameTimes(engine::SdlRenderer& renderer, const game::FPSDesp& overlay, engine::ScreenSize screen) {
  int height = game::FPSDesp::LabelHeight(screen.height);
  engine::TextStyle style{.fontSize = height, .color = {1, 0, 0, 1}, .wrap = false};
  engine::Rect top{{0, float(screen.height - height)}, {float(screen.width), float(screen.height)}};
  renderer.DrawLabel(overlay.Label(), style, top);
}

}  // namespace

FrontEnd::FrontEnd(engine::Runtime& runtime, const std::filesystem::path& dataDir)
    : runtime_(runtime),
      assets_(engine::AssetPaths::Of(runtime.ResourceRoot())),
      sprites_(engine::SpriteManifest::Load(assets_.spriteList, assets_.spriteDir)) {
  sprites_.Register();
  engine::Services::SetShare(std::make_unique<engine::DesktopShareSheet>(
      dataDir, [this](const std::filesystem::path& file) { return WriteScreenshot(file); }));
}

// RunWindow clears its own hook when its loop ends, so just the script window's is left to drop.
void FrontEnd::LetGoOfRuntime() {
  if (scriptWindow_) runtime_.onDraw = nullptr;
}

// The share sheet goes first because its callback uses this object. The renderers and the mixer go
// before SDL_Quit, since they rest on SDL.
FrontEnd::~FrontEnd() {
  engine::Services::SetShare(nullptr);
  offscreen_.reset();
  scriptWindow_.reset();
  engine::Services::SetAudio(nullptr);
  SDL_Quit();
}

void FrontEnd::OpenAudio() { engine::Services::SetAudio(engine::OpenSdlAudio(assets_.soundDir, assets_.soundDir)); }

int FrontEnd::RunWindow(engine::ScreenSize size, bool showFrameTimes, int frames) {
  std::string error;
  auto opened =
      engine::SdlWindow::Open(runtime_, {.size = size, .paced = frames == 0}, sprites_, assets_.fontDir, error);
  if (!opened) {
    std::cerr << "lumo: cannot open a window (" << error
              << "); without a display, run it under xvfb-run -a or pass --headless\n";
    return 1;
  }
  // The loop owns what it uses: in the browser this function's stack is gone once it starts.
  std::shared_ptr<engine::SdlWindow> window = std::move(opened);
  window_ = window.get();
  engine::Ref<game::FPSDesp> overlay;
  if (showFrameTimes) overlay = runtime_.CreateRoot("FPSDesp")->AddComponent<game::FPSDesp>();
  // The hook holds a plain pointer, which does not keep the window alive, so it is cleared below
  // before the window goes.
  runtime_.onDraw = [this, window = window.get(), overlay] {
    window->Draw();
    if (overlay) DrawFrameTimes(window->Renderer(), *overlay.Get(), runtime_.Screen());
  };

  struct Pace {
    uint64_t last = SDL_GetPerformanceCounter();
    int64_t delta = engine::Runtime::kFrameMicros;
    int frame = 0;
  };
  engine::RunFrameLoop([this, window, frames, pace = Pace{}]() mutable {
    if (!window->PumpEvents()) return false;
    ++pace.frame;
    runtime_.Frame(pace.delta);
    window->Present();
    // The count starts from 1, so a limit of 0 never matches. With a limit of 1 the run ends
    // before the sound is opened.
    if (pace.frame == frames) return false;
    // Ticks become microseconds, multiplied before the division to keep precision: at
    // 1,000,000,000 ticks a second, 16,700,000 ticks give 16,700.
    uint64_t now = SDL_GetPerformanceCounter();
    pace.delta = std::min(int64_t((now - pace.last) * engine::Clock::kMicros / SDL_GetPerformanceFrequency()),
                          kLongestFrameMicros);
    pace.last = now;
    if (pace.frame == 1) {
      // Probing for a sound device can take a tenth of a second: the first frame shows before,
      // and the probe counts as no game time.
      OpenAudio();
      pace.last = SDL_GetPerformanceCounter();
    }
    return true;
  });
  runtime_.onDraw = nullptr;
  window_ = nullptr;
  engine::Log::Info("lumo: the window closes");
  return 0;
}

// The window is kept as a member because the script's frames come after this call has returned.
bool FrontEnd::OpenScriptWindow(engine::ScreenSize size) {
  std::string error;
  scriptWindow_ = engine::SdlWindow::Open(runtime_, {.size = size, .paced = false}, sprites_, assets_.fontDir, error);
  if (!scriptWindow_) {
    std::cerr << "lumo: cannot open a window (" << error << "); without a display, run it under xvfb-run -a\n";
    return false;
  }
  window_ = scriptWindow_.get();
  runtime_.onDraw = [this] {
    scriptWindow_->PumpEvents();
    scriptWindow_->Draw();
    scriptWindow_->Present();
  };
  return true;
}

int FrontEnd::Screenshot(const std::filesystem::path& file) {
  for (int i = 0; i < kScreenshotFrames; ++i) runtime_.Frame();
  return WriteScreenshot(file) ? 0 : 1;
}

bool FrontEnd::WriteScreenshot(const std::filesystem::path& file) {
  if (window_) return window_->SavePng(file);
  return DrawOffscreen().SavePng(file);
}

// Draws the world as it stands, without running a frame. The renderer is kept between calls, and
// the reference returned holds until a change of screen size replaces it.
engine::SdlOffscreen& FrontEnd::DrawOffscreen() {
  engine::ScreenSize screen = runtime_.Screen();
  if (!offscreen_ || offscreen_->Size().width != screen.width || offscreen_->Size().height != screen.height)
    offscreen_ = std::make_unique<engine::SdlOffscreen>(screen, sprites_, assets_.fontDir);
  engine::DrawList list;
  list.Build(runtime_.World());
  offscreen_->Draw(list);
  return *offscreen_;
}

// A reference that cannot be read throws, while a difference, in size or in pixels, is returned as
// text.
std::string FrontEnd::CompareScreenshot(const std::filesystem::path& reference) {
  // Channels this close count as equal: the software renderer's blending may round a step apart.
  constexpr int kChannelTolerance = 16;
  // Scattered pixels of an edge that rounds the other way are no change of the screen.
  constexpr double kDifferingShare = 0.001;
  engine::SurfacePtr loaded(IMG_Load(reference.c_str()));
  if (!loaded) throw engine::DriverError("cannot read the reference " + reference.string() + ": " + IMG_GetError());
  // RGBA32 puts the bytes in the order R, G, B, A whatever the machine's byte order, which the
  // indexing below counts on.
  engine::SurfacePtr picture(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
  if (!picture) throw engine::DriverError("cannot convert the reference " + reference.string());
  engine::ScreenSize screen = runtime_.Screen();
  if (picture->w != screen.width || picture->h != screen.height)
    return engine::Log::Cat("differs: the screen is ", screen.width, "x", screen.height, ", the reference ", picture->w,
                            "x", picture->h);
  engine::SdlOffscreen& drawn = DrawOffscreen();
  int64_t differing = 0;
  int worst = 0;
  for (int y = 0; y < screen.height; ++y) {
    const auto* row = static_cast<const uint8_t*>(picture->pixels) + int64_t(y) * picture->pitch;
    for (int x = 0; x < screen.width; ++x) {
      // The picture's rows start at the top and the renderer's at the bottom: in a height of 960,
      // row 0 meets y 959.
      SDL_Color pixel = drawn.Pixel(x, screen.height - 1 - y);
      const uint8_t* expected = row + 4 * x;
      // The largest colour difference counts and alpha is left out: 100, 100, 100 against 110,
      // 120, 100 gives 20, above the tolerance.
      int diff =
          std::max({std::abs(pixel.r - expected[0]), std::abs(pixel.g - expected[1]), std::abs(pixel.b - expected[2])});
      worst = std::max(worst, diff);
      if (diff > kChannelTolerance) ++differing;
    }
  }
  int64_t pixels = int64_t(screen.width) * screen.height;
  // At 540 by 960 there are 518,400 pixels, so 518 may differ and 519 may not.
  if (double(differing) <= kDifferingShare * double(pixels)) return "same";
  return engine::Log::Cat("differs: ", differing, " of ", pixels, " pixels, by up to ", worst);
}

void FrontEnd::AddDriverCommands(engine::ScriptDriver& driver, const std::filesystem::path& scriptDir) {
  driver.AddCommand("screenshot", [this](const engine::ScriptDriver::Args& args) -> std::string {
    if (args.size() != 2) throw engine::DriverError("usage: screenshot FILE");
    if (!WriteScreenshot(args[1])) throw engine::DriverError("cannot write the screenshot " + args[1]);
    return "ok";
  });
  driver.AddCommand("compare-screenshot", [this, scriptDir](const engine::ScriptDriver::Args& args) -> std::string {
    if (args.size() != 2) throw engine::DriverError("usage: compare-screenshot REFERENCE");
    std::filesystem::path reference = args[1];
    return CompareScreenshot(reference.is_absolute() ? reference : scriptDir / reference);
  });
  driver.AddCommand("draw-calls", [this](const engine::ScriptDriver::Args& args) -> std::string {
    if (args.size() != 1) throw engine::DriverError("usage: draw-calls");
    // The count needs a fresh drawing: with a window this frame draws through onDraw, without one
    // DrawOffscreen does it below. Either way the game moves on by a frame.
    runtime_.Frame();
    int calls = 0;
    if (window_) {
      calls = window_->Renderer().DrawCalls();
    } else {
      engine::SdlOffscreen& drawn = DrawOffscreen();
      if (drawn.Renderer()) calls = drawn.Renderer()->DrawCalls();
    }
    return nlohmann::json{{"drawCalls", calls}}.dump();
  });
  driver.AddCommand("back", [this](const engine::ScriptDriver::Args& args) -> std::string {
    if (args.size() != 1) throw engine::DriverError("usage: back");
    bool answered = false;
    // GoBack runs from the dispatcher and not from the command itself. It writes to a variable on
    // this stack, so the posted call has to run within the Frame call below.
    runtime_.dispatcher.Post([&answered] { answered = engine::BackHandler::GoBack(); });
    runtime_.Frame();
    if (!answered) throw engine::DriverError("nothing on screen answers back");
    return "ok";
  });
}

}  // namespace app
