#include "engine/sdl/SdlWindow.h"

#include <SDL_image.h>
#include <strings.h>

#include <string_view>

#include "engine/core/Log.h"

namespace engine {
namespace {

// Without a display SDL falls back to drivers whose windows nobody sees; those only count when
// asked for by name (SDL_VIDEODRIVER), as tests do.
bool IsInvisibleFallback() {
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  bool invisible = driver && (strcasecmp(driver, "offscreen") == 0 || strcasecmp(driver, "dummy") == 0);
  // Landing on "offscreen" with no driver asked for gives true, and Open refuses; with "offscreen"
  // asked for by name it gives false, and the window opens.
  return invisible && !(asked && strcasecmp(asked, driver) == 0);
}

}  // namespace

std::unique_ptr<SdlWindow> SdlWindow::Open(Runtime& runtime, const Config& config, SpriteManifest sprites,
                                           const std::filesystem::path& fontDir, std::string& error) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = SDL_GetError();
    return nullptr;
  }
  if (IsInvisibleFallback()) {
    error = Log::Cat("no display; SDL found only its ", SDL_GetCurrentVideoDriver(), " driver");
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  std::unique_ptr<SdlWindow> window(new SdlWindow(runtime, config.paced));
  // Everything is drawn in order, nothing tested against depth: on a GPU renderer the window needs
  // no depth or stencil buffer, and without one Mesa's llvmpipe draws a board frame a sixth faster.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  window->window_.reset(SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                         config.size.width, config.size.height,
                                         SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
  if (window->window_) window->sdlRenderer_.reset(SDL_CreateRenderer(window->window_.get(), -1, 0));
  if (!window->sdlRenderer_) {
    error = SDL_GetError();
    return nullptr;  // the destructor closes what was opened
  }
  SDL_RenderSetVSync(window->sdlRenderer_.get(), config.paced);
  SDL_RendererInfo info;
  SDL_GetRendererInfo(window->sdlRenderer_.get(), &info);
  Log::Info(Log::Cat("window: ", config.size.width, " x ", config.size.height, ", renderer ", info.name));
  // Players type letters on a desktop. SDL starts text input there by default; on a phone it would
  // raise the screen keyboard over the board, so only where there is none.
  if (!SDL_HasScreenKeyboardSupport()) SDL_StartTextInput();
  window->renderer_ = std::make_unique<SdlRenderer>(window->sdlRenderer_.get(), std::move(sprites), fontDir);
  window->renderer_->ReleasePicturePixels(true);
  if (std::string_view(info.name) == "software")
    window->renderer_->Screen([w = window->window_.get()] { return SDL_GetWindowSurface(w); });
  window->FollowSize();
  return window;
}

SdlWindow::~SdlWindow() {
  // Explicit, because members are otherwise destroyed after this body, when the video subsystem
  // would already be closed.
  renderer_.reset();
  sdlRenderer_.reset();
  window_.reset();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlWindow::FollowSize() {
  SDL_Point window;
  SDL_GetWindowSize(window_.get(), &window.x, &window.y);
  ScreenSize pixels;
  SDL_GetRendererOutputSize(sdlRenderer_.get(), &pixels.width, &pixels.height);
  translator_.SetSizes(window, pixels);
  runtime_.SetScreen(pixels);
}

bool SdlWindow::PumpEvents() {
  SDL_Event event;
  // The queue is emptied even after a quit event, and open_ never turns true again.
  while (SDL_PollEvent(&event)) {
    switch (translator_.Translate(event, runtime_)) {
      case SdlEventTranslator::Outcome::Quit: open_ = false; break;
      case SdlEventTranslator::Outcome::Resized: FollowSize(); break;
      case SdlEventTranslator::Outcome::None: break;
    }
  }
  return open_;
}

void SdlWindow::Draw() {
  list_.Build(runtime_.World());
  renderer_->Draw(list_);
}

bool SdlWindow::SavePng(const std::filesystem::path& file) {
  Draw();
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(sdlRenderer_.get(), &width, &height);
  SurfacePtr frame(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
  if (!frame ||
      SDL_RenderReadPixels(sdlRenderer_.get(), nullptr, SDL_PIXELFORMAT_ARGB8888, frame->pixels, frame->pitch) != 0) {
    Log::Error(Log::Cat("screenshot: cannot read the window's frame: ", SDL_GetError()));
    return false;
  }
  // Read back opaque: the frame's alpha means nothing.
  SDL_SetSurfaceBlendMode(frame.get(), SDL_BLENDMODE_NONE);
  for (int y = 0; y < height; ++y) {
    // Rows are stepped by pitch, which may exceed width * 4. Alpha is the top byte, so 0x00123456
    // becomes 0xFF123456.
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(frame->pixels) + y * frame->pitch);
    for (int x = 0; x < width; ++x) row[x] |= 0xFF000000u;
  }
  if (IMG_SavePNG(frame.get(), file.c_str()) != 0) {
    Log::Error(Log::Cat("screenshot: cannot write ", file, ": ", IMG_GetError()));
    return false;
  }
  return true;
}

void SdlWindow::Present() {
  SDL_RenderPresent(sdlRenderer_.get());
  if (!paced_) return;
  const uint64_t frequency = SDL_GetPerformanceFrequency();
  const uint64_t frame = frequency / Runtime::kFramesPerSecond;
  uint64_t now = SDL_GetPerformanceCounter();
  // With a counter of 1,000,000 a second and 60 frames, a frame is 16,666 ticks; 5,000 ticks early
  // means a delay of 5 ms. The next deadline counts from the old one, not from now, so rounding
  // and oversleeping do not add up.
  if (nextFrame_ > now) {
    SDL_Delay(Uint32((nextFrame_ - now) * 1000 / frequency));
    nextFrame_ += frame;
  } else {
    nextFrame_ = now + frame;  // late (or the first frame): start the beat again from here
  }
}

}  // namespace engine
