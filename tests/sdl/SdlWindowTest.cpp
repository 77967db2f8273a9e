/*
 * Opens real engine windows on SDL's dummy video driver and checks that the runtime's screen
 * follows the window, that the world is drawn into it, and that quitting and a missing display are
 * handled. The fixture sets the driver's environment variable before SDL starts, and a test opens
 * its window on the fixture's runtime. Drawing runs through the runtime: Frame calls onDraw, which
 * draws the window, and pixels are then read back from SDL or from a saved screenshot. The window
 * has to be closed before SDL is shut down.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/scene/Layout.h"
#include "engine/scene/Runtime.h"
#include "engine/sdl/AssetPaths.h"
#include "engine/sdl/SdlWindow.h"
#include "engine/ui/EngineComponents.h"
#include "engine/ui/RawImage.h"

namespace {

// Sets an environment variable for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // The old value is copied before the change, since the pointer from getenv may not survive
    // setenv.
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value, 1);
  }
  // A variable that wasn't set before is removed rather than left empty, as the two can mean
  // different things to the code that reads it.
  ~ScopedEnv() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

 private:
  // Only the pointer is kept, so the name must outlive the object; string literals do.
  const char* name_;
  std::optional<std::string> old_;
};

// SDL's dummy video driver: real windows with a software framebuffer, no display needed.
class SdlWindowTest : public ::testing::Test {
 protected:
  // The layouts name their components by type, so the types are registered before a test builds
  // anything.
  SdlWindowTest() { engine::RegisterEngineComponents(); }
  void TearDown() override {
    // Members are destroyed only after TearDown, so without this the window would let go of its
    // SDL objects after SDL_Quit.
    window.reset();
    SDL_Quit();
  }

  std::unique_ptr<engine::SdlWindow> Open(engine::ScreenSize size) {
    auto assets = engine::AssetPaths::Of(LUMO_RESOURCE_DIR);
    std::string error;
    auto opened = engine::SdlWindow::Open(rt, {.size = size, .paced = false}, {}, assets.fontDir, error);
    // EXPECT and not ASSERT, because ASSERT can't be used in a function that returns a value; the
    // tests check the window themselves before using it.
    EXPECT_TRUE(opened) << error;
    return opened;
  }
  // The one window open now.
  static SDL_Window* TheWindow() {
    // SDL numbers windows upwards from 1, so trying the first ids finds the window without
    // SdlWindow having to hand it out.
    for (Uint32 id = 1; id < 100; ++id)
      if (SDL_Window* w = SDL_GetWindowFromID(id)) return w;
    return nullptr;
  }

  // Declared first, so it is set before the other members exist and put back after they are gone.
  std::optional<ScopedEnv> driver{std::in_place, "SDL_VIDEODRIVER", "dummy"};
  engine::Runtime rt;
  std::unique_ptr<engine::SdlWindow> window;
};

TEST_F(SdlWindowTest, TheScreenIsTheWindowAndFollowsItsSize) {
  window = Open({270, 480});
  ASSERT_TRUE(window);
  EXPECT_EQ(rt.Screen().width, 270);
  EXPECT_EQ(rt.Screen().height, 480);
  SDL_SetWindowSize(TheWindow(), 300, 600);
  // The new size is checked after the events are pumped; true means that nobody has asked to quit.
  EXPECT_TRUE(window->PumpEvents());
  EXPECT_EQ(rt.Screen().width, 300);
  EXPECT_EQ(rt.Screen().height, 600);
}

TEST_F(SdlWindowTest, DrawsTheWorldAndClosesWhenAskedTo) {
  window = Open({200, 100});
  ASSERT_TRUE(window);
  engine::Layouts::Build({{"name", "ui"},
                          {"components", {{{"type", "Canvas"}}}},
                          {"children",
                           {{{"name", "red"},
                             {"anchorMin", {0, 0}},
                             {"anchorMax", {0, 0}},
                             {"pivot", {0, 0}},
                             {"size", {100, 100}},
                             {"components", {{{"type", "Image"}, {"color", "#FF0000"}}}}}}}},
                         nullptr);
  rt.onDraw = [this] { window->Draw(); };
  rt.Frame();
  Uint32 pixels[2];
  // Two pixels in one row, x = 99 and x = 100: the last of the 100 px square and the first beside
  // it. The 8 passed below is the row's length in bytes, two pixels of 4.
  SDL_Rect row{99, 50, 2, 1};  // across the red square's right edge
  ASSERT_EQ(SDL_RenderReadPixels(SDL_GetRenderer(TheWindow()), &row, SDL_PIXELFORMAT_ARGB8888, pixels, 8), 0)
      << SDL_GetError();
  EXPECT_EQ(pixels[0], 0xFFFF0000u);
  EXPECT_EQ(pixels[1], 0xFF000000u);
  rt.onDraw = nullptr;

  // Comes after the pixels are read, since SDL doesn't promise what the back buffer holds once it
  // has been presented.
  window->Present();
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  EXPECT_FALSE(window->PumpEvents());
}

TEST_F(SdlWindowTest, WithoutADisplayNoInvisibleWindowOpens) {
  // Gives up the dummy driver, so that SDL chooses one by itself.
  driver.reset();
  // Names of displays that don't exist, so neither X11 nor Wayland can connect.
  ScopedEnv display("DISPLAY", ":lumo-none"), wayland("WAYLAND_DISPLAY", "lumo-none");
  // Tries which driver SDL falls back to here. If it still finds one with a display, the test
  // can't show anything and is skipped.
  ASSERT_EQ(SDL_VideoInit(nullptr), 0) << SDL_GetError();
  std::string fallback = SDL_GetCurrentVideoDriver();
  SDL_VideoQuit();
  if (fallback != "offscreen" && fallback != "dummy") GTEST_SKIP() << "this machine has a display: " << fallback;

  std::string error;
  window = engine::SdlWindow::Open(rt, {}, {}, {}, error);
  EXPECT_FALSE(window);
  EXPECT_NE(error.find("no display"), std::string::npos) << error;
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "video is shut again";
}

}  // namespace

// In the window a picture lives only as its texture: its pixels are let go once drawn, and the
// window's own screenshots still show it.
TEST_F(SdlWindowTest, PicturesLiveOnlyAsTexturesAndScreenshotsStillShowThem) {
  window = Open({200, 100});
  ASSERT_TRUE(window);
  engine::Layouts::Build({{"name", "ui"},
                          {"components", {{{"type", "Canvas"}}}},
                          {"children",
                           {{{"name", "picture"},
                             {"anchorMin", {0, 0}},
                             {"anchorMax", {0, 0}},
                             {"pivot", {0, 0}},
                             {"size", {100, 100}},
                             {"components", {{{"type", "RawImage"}}}}}}}},
                         nullptr);
  // The test keeps its own pointer to the picture, which lets it see the pixels go after the
  // frame.
  auto picture = std::make_shared<engine::Picture>();
  picture->width = picture->height = 2;
  picture->rgba.assign(2 * 2 * 4, 0);
  for (size_t i = 0; i < picture->rgba.size(); i += 4) picture->rgba[i] = picture->rgba[i + 3] = 255;  // red
  rt.World().Find("ui/picture")->GetComponent<engine::RawImage>()->Texture(picture);
  rt.onDraw = [this] { window->Draw(); };
  rt.Frame();
  rt.onDraw = nullptr;
  EXPECT_TRUE(picture->rgba.empty()) << "the texture holds the pixels now";

  auto file = std::filesystem::temp_directory_path() / ("lumo-window-shot-" + std::to_string(getpid()) + ".png");
  ASSERT_TRUE(window->SavePng(file));
  SDL_Surface* shot = IMG_Load(file.c_str());
  ASSERT_TRUE(shot) << IMG_GetError();
  // The loaded file may have any pixel layout; converted, each pixel is one Uint32 that can be
  // compared directly.
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(shot, SDL_PIXELFORMAT_ARGB8888, 0);
  // The pitch is in bytes, so it is divided by 4 to step in pixels: with rows of 800 bytes, (150,
  // 50) is at 50 * 800 / 4 + 150 = 10150.
  auto at = [&](int x, int y) { return static_cast<const Uint32*>(argb->pixels)[y * argb->pitch / 4 + x]; };
  EXPECT_EQ(at(50, 50), 0xFFFF0000u) << "the picture";
  EXPECT_EQ(at(150, 50), 0xFF000000u) << "the black beside it";
  SDL_FreeSurface(argb);
  SDL_FreeSurface(shot);
  std::filesystem::remove(file);
}
