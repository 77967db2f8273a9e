// Bare SDL2 floor, the reference of bench/front-end: one play-screen-like frame (1080x1920 design,
// 540x960 window by default): background, header text, four 410x410 PNGs, 8 answer slots with labels, 12 letter tiles.
// Prints epoch/SDL ticks at the first presented frame, then mean frame time over N frames.
// Usage: sdl_floor ASSET_DIR [--renderer software|opengl] [--frames 300] [--window 540x960]
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {
constexpr int kDesignW = 1080, kDesignH = 1920;

long long epochMs() {
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  return (long long)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

[[noreturn]] void die(const char* what) {
  std::fprintf(stderr, "FAIL %s: %s\n", what, SDL_GetError());
  std::exit(1);
}

// White anti-aliased rounded rect, tinted per draw with SDL_SetTextureColorMod.
SDL_Texture* roundedTex(SDL_Renderer* r, int w, int h, float rad) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float px = x + 0.5f, py = y + 0.5f;
      float dx = std::max({rad - px, px - (w - rad), 0.f}), dy = std::max({rad - py, py - (h - rad), 0.f});
      float a = std::clamp(0.5f - (std::sqrt(dx * dx + dy * dy) - rad), 0.f, 1.f);
      ((Uint32*)((Uint8*)s->pixels + y * s->pitch))[x] = ((Uint32)(a * 255) << 24) | 0xFFFFFF;
    }
  SDL_Texture* t = SDL_CreateTextureFromSurface(r, s);
  SDL_FreeSurface(s);
  return t;
}

struct Text {
  SDL_Texture* tex = nullptr;
  float w = 0, h = 0;  // design units
};
Text makeText(SDL_Renderer* r, TTF_Font* f, const char* s8, SDL_Color c, float scale) {
  SDL_Surface* s = TTF_RenderUTF8_Blended(f, s8, c);
  if (!s) die("TTF_RenderUTF8_Blended");
  Text t{SDL_CreateTextureFromSurface(r, s), s->w / scale, s->h / scale};
  SDL_FreeSurface(s);
  return t;
}
void drawCentered(SDL_Renderer* r, const Text& t, float cx, float cy) {
  SDL_FRect d{cx - t.w / 2, cy - t.h / 2, t.w, t.h};
  SDL_RenderCopyF(r, t.tex, nullptr, &d);
}
}  // namespace

int main(int argc, char** argv) {
  const long long tMain = epochMs();
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s ASSET_DIR [--renderer R] [--frames N] [--window WxH]\n", argv[0]);
    return 2;
  }
  std::string dir = argv[1];
  const char* renderer = nullptr;
  int frames = 300;
  int winW = 540, winH = 960;
  for (int i = 2; i + 1 < argc; ++i) {
    std::string a = argv[i];
    if (a == "--renderer") renderer = argv[++i];
    else if (a == "--frames") frames = std::atoi(argv[++i]);
    else if (a == "--window" && std::sscanf(argv[++i], "%dx%d", &winW, &winH) != 2) {
      std::fprintf(stderr, "--window wants WxH\n");
      return 2;
    }
  }
  if (renderer) SDL_SetHint(SDL_HINT_RENDER_DRIVER, renderer);
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) die("SDL_Init");
  if (IMG_Init(IMG_INIT_PNG) != IMG_INIT_PNG) die("IMG_Init");
  if (TTF_Init() != 0) die("TTF_Init");
  SDL_Window* win = SDL_CreateWindow("sdl_floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, winW, winH, SDL_WINDOW_SHOWN);
  if (!win) die("SDL_CreateWindow");
  SDL_Renderer* r = SDL_CreateRenderer(win, -1, 0);
  if (!r) die("SDL_CreateRenderer");
  SDL_RendererInfo info;
  SDL_GetRendererInfo(r, &info);
  int ow, oh;
  SDL_GetRendererOutputSize(r, &ow, &oh);
  std::string gl = "-";
  if (std::strncmp(info.name, "opengl", 6) == 0) {
    using GetStr = const unsigned char* (*)(unsigned);
    if (auto f = (GetStr)SDL_GL_GetProcAddress("glGetString")) gl = (const char*)f(0x1F01);
  }
  std::printf("INFO video=%s renderer=%s flags=0x%x output=%dx%d GL_RENDERER=%s\n", SDL_GetCurrentVideoDriver(),
              info.name, info.flags, ow, oh, gl.c_str());
  SDL_RenderSetLogicalSize(r, kDesignW, kDesignH);
  const float scale = (float)ow / kDesignW;

  SDL_Texture* pics[4];
  for (int i = 0; i < 4; ++i) {
    std::string p = dir + "/pic" + std::to_string(i) + ".png";
    if (!(pics[i] = IMG_LoadTexture(r, p.c_str()))) die("IMG_LoadTexture");
  }
  std::string fontPath = dir + "/font.ttf";
  TTF_Font* fHeader = TTF_OpenFont(fontPath.c_str(), (int)(64 * scale));
  TTF_Font* fSlot = TTF_OpenFont(fontPath.c_str(), (int)(72 * scale));
  TTF_Font* fTile = TTF_OpenFont(fontPath.c_str(), (int)(96 * scale));
  if (!fHeader || !fSlot || !fTile) die("TTF_OpenFont");
  const SDL_Color headerC{60, 40, 110, 255}, ink{40, 30, 70, 255};
  Text header = makeText(r, fHeader, "LEVEL 12   340 COINS", headerC, scale);
  const char* slotLetters[8] = {"P", "L", "A", "N", "", "", "", ""};
  const char* tileLetters[12] = {"R", "A", "E", "T", "S", "L", "N", "O", "P", "C", "I", "M"};
  std::vector<Text> slotText, tileText;
  for (auto* s : slotLetters) slotText.push_back(*s ? makeText(r, fSlot, s, ink, scale) : Text{});
  for (auto* s : tileLetters) tileText.push_back(makeText(r, fTile, s, ink, scale));
  SDL_Texture* slotTex = roundedTex(r, (int)(105 * scale), (int)(120 * scale), 16 * scale);
  SDL_Texture* tileTex = roundedTex(r, (int)(150 * scale), (int)(150 * scale), 24 * scale);
  SDL_SetTextureColorMod(slotTex, 210, 200, 190);
  SDL_SetTextureColorMod(tileTex, 255, 215, 90);

  auto draw = [&] {
    SDL_SetRenderDrawColor(r, 250, 240, 225, 255);
    SDL_RenderClear(r);
    drawCentered(r, header, 540, 90);
    for (int i = 0; i < 4; ++i) {
      SDL_FRect d{110.f + (i % 2) * 450, 200.f + (i / 2) * 450, 410, 410};
      SDL_RenderCopyF(r, pics[i], nullptr, &d);
    }
    for (int i = 0; i < 8; ++i) {
      SDL_FRect q{67.5f + i * 120, 1110, 105, 120};
      SDL_RenderCopyF(r, slotTex, nullptr, &q);
      if (slotText[i].tex) drawCentered(r, slotText[i], q.x + q.w / 2, q.y + q.h / 2);
    }
    for (int i = 0; i < 12; ++i) {
      SDL_FRect q{40.f + (i % 6) * 170, 1330.f + (i / 6) * 180, 150, 150};
      SDL_RenderCopyF(r, tileTex, nullptr, &q);
      drawCentered(r, tileText[i], q.x + 75, q.y + 75);
    }
  };

  SDL_Event e;
  while (SDL_PollEvent(&e)) {
  }
  draw();
  SDL_RenderPresent(r);
  const long long tFirst = epochMs();
  std::printf("FIRST_FRAME epoch_ms=%lld sdl_ticks_ms=%u main_to_first_ms=%lld\n", tFirst, SDL_GetTicks(),
              tFirst - tMain);
  std::fflush(stdout);
  const Uint64 f = SDL_GetPerformanceFrequency(), t0 = SDL_GetPerformanceCounter();
  for (int i = 0; i < frames; ++i) {
    while (SDL_PollEvent(&e)) {
    }
    draw();
    SDL_RenderPresent(r);
  }
  const double ms = 1000.0 * double(SDL_GetPerformanceCounter() - t0) / f / frames;
  std::printf("MEAN_FRAME_MS=%.3f fps=%.1f frames=%d renderer=%s\n", ms, 1000.0 / ms, frames, info.name);
  if (argc > 0 && std::getenv("SDL_FLOOR_SHOT")) {  // optional screenshot of one more frame
    draw();
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, ow, oh, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch);
    IMG_SavePNG(s, std::getenv("SDL_FLOOR_SHOT"));
    SDL_FreeSurface(s);
  }
  SDL_DestroyRenderer(r);
  SDL_DestroyWindow(win);
  TTF_Quit();
  IMG_Quit();
  SDL_Quit();
  return 0;
}
