// The yardstick for lumo's front end: a bare SDL2 program, no engine, that draws the frame of
// layouts/scenes/bench.json by hand (background, header, four picture cards, a plate with five
// slots, twelve letter tiles, three round buttons) with the same window, renderer, sprites and
// fonts. Compare it with `lumo --set firstScene=bench`.
//
//   bare_sdl [--frames N]   quits after N frames drawn as fast as they come; without it, runs at
//                           60 frames a second until the window is closed
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

const std::string kSprites = std::string(LUMO_BUILT_ASSETS_DIR) + "/sprites/";
const std::string kFonts = std::string(LUMO_RESOURCE_DIR) + "/assets/fonts/";
constexpr int kWidth = 540, kHeight = 960;

// A texture with its size in pixels. Borders of 0 mean the sprite has no fixed edges.
struct Sprite {
  SDL_Texture* texture = nullptr;
  int width = 0, height = 0;
  int left = 0, bottom = 0, right = 0, top = 0;  // 9-slice border
};

// A line of text rendered once to a texture, so that a frame only has to copy it.
struct Label {
  SDL_Texture* texture = nullptr;
  int width = 0, height = 0;
};

SDL_Renderer* renderer;
// Place, DrawSliced and MakeLabel read this, so main sets it before any of them runs.
float scale;  // pixels per design unit of the 1080 × 1920 design

// The border order is left, bottom, right, top: the tile's 24, 34, 24, 24 makes its bottom edge
// the thick one. A missing picture ends the program, so callers need no check.
Sprite LoadSprite(const char* name, int left = 0, int bottom = 0, int right = 0, int top = 0) {
  SDL_Surface* surface = IMG_Load((kSprites + name + ".png").c_str());
  if (!surface) {
    std::fprintf(stderr, "bare_sdl: %s\n", IMG_GetError());
    std::exit(1);
  }
  Sprite sprite{SDL_CreateTextureFromSurface(renderer, surface), surface->w, surface->h, left, bottom, right, top};
  SDL_FreeSurface(surface);
  SDL_SetTextureBlendMode(sprite.texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(sprite.texture, SDL_ScaleModeLinear);
  return sprite;
}

// A rectangle of the design (centre x, y with y up from the screen's centre; width, height) in pixels.
SDL_FRect Place(float x, float y, float w, float h) {
  // At scale 0.5 the house, centred at (-460, 890) and 96 units square, lands at x = 270 - 254 =
  // 16 and y = 480 - 469 = 11, 48 pixels square. Subtracting y turns the upward axis into SDL's
  // downward one.
  return {kWidth / 2.f + (x - w / 2) * scale, kHeight / 2.f - (y + h / 2) * scale, w * scale, h * scale};
}

// Takes edges rather than a size and rounds each edge by itself, so that neighbouring pieces meet
// exactly. Edges 10.4 and 20.6 become 10 and 21, width 11; rounding the width 10.2 to 10 would
// leave a gap before a piece starting at 21.
void Copy(SDL_Texture* texture, SDL_Rect source, float x0, float y0, float x1, float y1) {
  SDL_Rect target{int(std::lround(x0)), int(std::lround(y0)), int(std::lround(x1)) - int(std::lround(x0)),
                  int(std::lround(y1)) - int(std::lround(y0))};
  // A slice with no border, or one squeezed to nothing, has no area and is skipped.
  if (target.w > 0 && target.h > 0 && source.w > 0 && source.h > 0) SDL_RenderCopy(renderer, texture, &source, &target);
}

void Draw(const Sprite& s, SDL_FRect r) { Copy(s.texture, {0, 0, s.width, s.height}, r.x, r.y, r.x + r.w, r.y + r.h); }

// Borders are design units, like the rest.
void DrawSliced(const Sprite& s, SDL_FRect r) {
  // Corners keep their size and only the middle stretches. The plate, 1000 × 160 units, is 500 ×
  // 80 pixels at scale 0.5; its borders of 40 become 20, leaving a middle of 460 × 40.
  const float xs[] = {r.x, r.x + s.left * scale, r.x + r.w - s.right * scale, r.x + r.w};
  const float ys[] = {r.y, r.y + s.top * scale, r.y + r.h - s.bottom * scale, r.y + r.h};
  // The source cuts are in texture pixels and not scaled. Rows run from the top down, so the top
  // border comes first.
  const int sx[] = {0, s.left, s.width - s.right, s.width};
  const int sy[] = {0, s.top, s.height - s.bottom, s.height};
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 3; ++column)
      Copy(s.texture, {sx[column], sy[row], sx[column + 1] - sx[column], sy[row + 1] - sy[row]}, xs[column], ys[row],
           xs[column + 1], ys[row + 1]);
}

void Fill(SDL_FRect r, Uint8 red, Uint8 green, Uint8 blue, Uint8 alpha = 255) {
  SDL_SetRenderDrawColor(renderer, red, green, blue, alpha);
  SDL_Rect target{int(std::lround(r.x)), int(std::lround(r.y)), int(std::lround(r.w)), int(std::lround(r.h))};
  SDL_RenderFillRect(renderer, &target);
}

std::map<int, TTF_Font*> fonts;

// Opens each size once and keeps it in the map; main closes them all at the end.
TTF_Font* Font(int size) {
  TTF_Font*& font = fonts[size];
  if (!font) font = TTF_OpenFont((kFonts + "Comfortaa-Bold.ttf").c_str(), size);
  return font;
}

// The font size is scaled here, 96 units becoming 48 pixels, so the text is rendered at its final
// size and never stretched.
Label MakeLabel(const char* text, int designSize, SDL_Color colour) {
  SDL_Surface* surface = TTF_RenderUTF8_Blended(Font(int(std::lround(designSize * scale))), text, colour);
  Label label{SDL_CreateTextureFromSurface(renderer, surface), surface->w, surface->h};
  SDL_FreeSurface(surface);
  return label;
}

// Centres the label in the rectangle at its own pixel size; a label larger than the rectangle
// sticks out evenly on both sides.
void DrawLabel(const Label& label, SDL_FRect r) {
  SDL_Rect target{int(std::lround(r.x + (r.w - label.width) / 2)), int(std::lround(r.y + (r.h - label.height) / 2)),
                  label.width, label.height};
  SDL_RenderCopy(renderer, label.texture, nullptr, &target);
}

}  // namespace

int main(int argc, char** argv) {
  int frames = 0;
  // Text that is no number reads as 0 and is raised to 1, since 0 is kept for running until the
  // window is closed.
  if (argc == 3 && std::strcmp(argv[1], "--frames") == 0) frames = std::max(1, std::atoi(argv[2]));
  if (SDL_Init(SDL_INIT_VIDEO) != 0 || TTF_Init() != 0) {
    std::fprintf(stderr, "bare_sdl: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth, kHeight,
                                        SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  // No flags, so vsync is not asked for and a run with --frames is not paced by this program.
  renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
  if (!renderer) {
    std::fprintf(stderr, "bare_sdl: %s\n", SDL_GetError());
    return 1;
  }
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
  // Both ratios are 0.5 for this window, so the design fills it exactly.
  scale = std::min(kWidth / 1080.f, kHeight / 1920.f);

  Sprite house = LoadSprite("house"), coin = LoadSprite("coin"), frame = LoadSprite("picture_frame", 24, 24, 24, 24);
  Sprite plate = LoadSprite("plate", 40, 40, 40, 40), slot = LoadSprite("slot", 16, 16, 16, 24);
  Sprite tile = LoadSprite("tile", 24, 34, 24, 24), prop = LoadSprite("prop_button");
  std::vector<Sprite> pictures{LoadSprite("star"), LoadSprite("gift"), LoadSprite("trophy"), LoadSprite("calendar")};
  std::vector<Sprite> icons{LoadSprite("light_bulb"), LoadSprite("bomb"), LoadSprite("speech_bubble")};
  // Colour and alpha modulation stay with the texture, so setting them once tints every later draw
  // of the plate. Alpha 0x99 is 153 of 255, or 60 percent.
  SDL_SetTextureColorMod(plate.texture, 0x2B, 0x1F, 0x5C);
  SDL_SetTextureAlphaMod(plate.texture, 0x99);
  Label coins = MakeLabel("200", 48, {255, 255, 255, 255});
  std::vector<Label> letters;
  for (const char* letter : {"C", "A", "S", "A", "Ñ", "O", "P", "E", "R", "T", "L", "M"})
    letters.push_back(MakeLabel(letter, 96, {0x29, 0x28, 0x2E, 255}));

  bool open = true;
  for (int drawn = 0; open && (frames == 0 || drawn < frames); ++drawn) {
    // Empties the event queue each frame. A close request still lets the current frame finish,
    // then ends the loop.
    for (SDL_Event event; SDL_PollEvent(&event);)
      if (event.type == SDL_QUIT) open = false;
    Uint64 start = SDL_GetTicks64();
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    Fill(Place(0, 0, 1080, 1920), 0x3B, 0x2C, 0x85);
    Fill(Place(0, 890, 1080, 140), 0x2B, 0x1F, 0x5C);
    Draw(house, Place(-460, 890, 96, 96));
    DrawLabel(coins, Place(300, 890, 200, 80));
    Draw(coin, Place(430, 890, 96, 96));
    for (int i = 0; i < 4; ++i) {
      // Two columns by i % 2 and two rows by i < 2: card 2 sits at (-237, 101), bottom left.
      float x = i % 2 ? 237 : -237, y = i < 2 ? 575 : 101;
      DrawSliced(frame, Place(x, y, 450, 450));
      Draw(pictures[i], Place(x, y, 300, 300));
    }
    DrawSliced(plate, Place(0, -215, 1000, 160));
    // Centres run from -240 to 240 in steps of 120; slots 110 wide leave gaps of 10.
    for (int i = 0; i < 5; ++i) DrawSliced(slot, Place(-240 + 120 * i, -215, 110, 120));
    for (int i = 0; i < 12; ++i) {
      // Six tiles to a row: tile 7 is at -425 + 170 = -255 in the second row, y = -590.
      float x = -425 + 170 * (i % 6), y = i < 6 ? -420 : -590;
      DrawSliced(tile, Place(x, y, 150, 150));
      DrawLabel(letters[i], Place(x, y + 5, 150, 150));
    }
    for (int i = 0; i < 3; ++i) {
      Draw(prop, Place(-300 + 300 * i, -800, 150, 150));
      Draw(icons[i], Place(-300 + 300 * i, -800, 96, 96));
    }
    SDL_RenderPresent(renderer);
    // Tops the frame up to 16 ms: after 5 ms of work it waits 11. The subtraction is signed
    // because a 20 ms frame would otherwise wrap to a huge delay instead of being held at 0.
    if (frames == 0) SDL_Delay(Uint32(std::max<Sint64>(0, 16 - Sint64(SDL_GetTicks64() - start))));
  }
  SDL_DestroyRenderer(renderer);  // with every texture
  SDL_DestroyWindow(window);
  // Fonts have to be closed while SDL_ttf is still running, so this comes before TTF_Quit.
  for (auto& [size, font] : fonts) TTF_CloseFont(font);
  TTF_Quit();
  SDL_Quit();
  return 0;
}
