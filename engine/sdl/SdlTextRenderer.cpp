/*
 * Draws labels from a cache of rendered text blocks. Draw reduces the text and its style to a key
 * in screen pixels, and on a miss Render opens the font, breaks the lines and blends them into one
 * surface that becomes the texture. Position, vertical alignment and opacity stay out of the key,
 * so moving or fading a label reuses its texture. EndFrame advances the frame that texts and fonts
 * are stamped with and drops those left unused.
 */
#include "engine/sdl/SdlTextRenderer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Log.h"

namespace engine {
namespace {

// Text that is empty or cannot be measured counts as 0 wide, which also ends the word-cutting loop
// in BreakLines.
int Width(TTF_Font* font, const std::string& text) {
  int width = 0;
  return text.empty() || TTF_SizeUTF8(font, text.c_str(), &width, nullptr) != 0 ? 0 : width;
}

// The byte length of the longest run of whole UTF-8 characters of word that fits in width; at
// least one character, so that breaking always moves on.
size_t FittingPrefix(TTF_Font* font, const std::string& word, int width) {
  size_t fits = 0;
  for (size_t end = 1; end <= word.size(); ++end) {
    // UTF-8 continuation bytes have the top bits 10. In a two-byte character the cut after its
    // first byte is passed over, and the first length accepted is 2.
    if (end < word.size() && (uint8_t(word[end]) & 0xC0) == 0x80) continue;  // inside a character
    if (fits > 0 && Width(font, word.substr(0, end)) > width) break;
    fits = end;
  }
  return fits;
}

// Lines of text: a new one at each '\n' and, with a wrap width, before a word that would run
// past it; a word longer than the whole width is broken between characters.
std::vector<std::string> BreakLines(TTF_Font* font, std::string_view text, int wrapWidth) {
  std::vector<std::string> lines;
  size_t start = 0;
  // The test includes the end of the text, so "a\n" gives "a" and an empty line, and even an empty
  // text gives one line. Render relies on there being at least one.
  while (start <= text.size()) {
    size_t end = std::min(text.find('\n', start), text.size());
    std::string_view paragraph = text.substr(start, end - start);
    if (paragraph.ends_with('\r')) paragraph.remove_suffix(1);
    start = end + 1;
    if (wrapWidth <= 0) {
      lines.emplace_back(paragraph);
      continue;
    }
    std::string line;
    size_t at = 0;
    while (at <= paragraph.size()) {
      size_t space = std::min(paragraph.find(' ', at), paragraph.size());
      std::string word(paragraph.substr(at, space - at));
      at = space + 1;
      // Two spaces in a row give an empty word between them, and joining it puts both spaces back.
      std::string joined = line.empty() ? word : line + ' ' + word;
      if (Width(font, joined) <= wrapWidth) {
        line = std::move(joined);
        continue;
      }
      if (!line.empty()) lines.push_back(std::exchange(line, {}));
      // Each piece cut off is a line of its own; what remains of the word starts the next line,
      // where following words may still join it.
      while (Width(font, word) > wrapWidth) {
        size_t cut = FittingPrefix(font, word, wrapWidth);
        lines.push_back(word.substr(0, cut));
        word.erase(0, cut);
      }
      line = std::move(word);
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

// Bounds that keep a runaway label (a huge size, a very long line) from taking the memory.
constexpr int kMaxPixels = 1024;
// Also the widest wrap width that Draw asks for.
constexpr int kMaxSide = 8192;

// Opacity is left out, as Draw applies it when painting. Negative and NaN channels fail the test
// and become 0; 1, 0.5, 0 gives 0xFF8000.
uint32_t Rgb(Color c) {
  auto channel = [](float v) { return v > 0 ? uint32_t(std::lround(std::min(v, 1.f) * 255)) : 0u; };
  return channel(c.r) << 16 | channel(c.g) << 8 | channel(c.b);
}

// True when the transform does no more than the canvas scale already in the glyphs, apart from
// moving them. The tolerance grows with the scale: at 2 it is 0.002.
bool IsUnscaled(const Affine& world, float scale) {
  constexpr float kTolerance = 1e-3f;
  return std::abs(world.b) < kTolerance * scale && std::abs(world.c) < kTolerance * scale &&
         std::abs(world.a - scale) < kTolerance * scale && std::abs(world.d - scale) < kTolerance * scale;
}

}  // namespace

SdlTextRenderer::SdlTextRenderer(std::filesystem::path fontDir, SdlTextureFactory& factory)
    : fontDir_(std::move(fontDir)), factory_(factory) {
  ttfReady_ = TTF_Init() == 0;
  if (!ttfReady_) Log::Error(Log::Cat("text: SDL_ttf does not start (", TTF_GetError(), "); no text is drawn"));
}

SdlTextRenderer::~SdlTextRenderer() {
  texts_.clear();
  fonts_.clear();  // every font closes before TTF_Quit
  if (ttfReady_) TTF_Quit();
}

TTF_Font* SdlTextRenderer::Font(bool bold, int pixels) {
  auto key = std::pair(bold, pixels);
  auto it = fonts_.find(key);
  if (it == fonts_.end()) {
    auto file = fontDir_ / (bold ? "Comfortaa-Bold.ttf" : "Comfortaa-Regular.ttf");
    FontPtr font(TTF_OpenFont(file.c_str(), pixels));
    if (!font) Log::Error(Log::Cat("text: cannot open ", file, " at ", pixels, " px: ", TTF_GetError()));
    it = fonts_.emplace(key, OpenFont{std::move(font)}).first;
  }
  // Only Render comes here, so a label drawn from its cached texture does not keep its font open.
  it->second.lastUsed = frame_;
  return it->second.font.get();
}

// An empty result is cached like any other, so a label that cannot be rendered is not tried again
// each frame while it is still being asked for.
SdlTextRenderer::Rendered SdlTextRenderer::Render(const KeyView& key) {
  TTF_Font* font = Font(key.bold, key.pixels);
  if (!font) return {};
  std::vector<std::string> lines = BreakLines(font, key.text, key.wrapWidth);
  std::vector<int> widths;
  for (const std::string& line : lines) widths.push_back(Width(font, line));
  int width = *std::max_element(widths.begin(), widths.end());
  int step = int(std::lround(TTF_FontLineSkip(font) * key.lineSpacing));
  // Only the lines after the first add a step: three lines with a font height of 40 and a step of
  // 50 make 140.
  int height = TTF_FontHeight(font) + step * int(lines.size() - 1);
  // Text made only of line breaks has no width and ends here.
  if (width <= 0 || height <= 0) return {};
  if (width > kMaxSide || height > kMaxSide) {
    Log::Warning(Log::Cat("text: a label of ", width, " x ", height, " pixels is too large to draw: \"",
                          key.text.substr(0, 40), "\""));
    return {};
  }

  SDL_Color colour{Uint8(key.rgb >> 16), Uint8(key.rgb >> 8), Uint8(key.rgb), 255};
  SurfacePtr block(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
  if (!block) {
    Log::Warning(Log::Cat("text: no room for a ", width, " x ", height, " label: ", SDL_GetError()));
    return {};
  }
  // Transparent pixels of the text's own colour, so that blending lines in leaves no dark fringe.
  SDL_FillRect(block.get(), nullptr, SDL_MapRGBA(block->format, colour.r, colour.g, colour.b, 0));
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].empty()) continue;
    SurfacePtr rendered(TTF_RenderUTF8_Blended(font, lines[i].c_str(), colour));
    if (!rendered) continue;
    // The column is 0, 1 or 2, so half of it is the share of free space on the left: a line of 100
    // in a block of 300 starts at 0, 100 or 200.
    SDL_Rect at{(width - widths[i]) * key.column / 2, step * int(i), rendered->w, rendered->h};
    // With tight spacing the lines overlap, and a plain copy would wipe out parts of the line
    // above.
    SDL_SetSurfaceBlendMode(rendered.get(), SDL_BLENDMODE_BLEND);
    SDL_BlitSurface(rendered.get(), nullptr, block.get(), &at);
  }
  return {factory_.FromSurface(block.get(), "a label"), width, height};
}

void SdlTextRenderer::Draw(SdlPainter& painter, std::string_view text, const TextStyle& style, const Affine& world,
                           const Rect& local, float canvasScale) {
  // Written as a negation so that a NaN scale is turned away too.
  if (!ttfReady_ || text.empty() || !(canvasScale > 0) || style.fontSize <= 0) return;
  Vec2 size = local.Size();
  Vec2 anchor = AnchorFraction(style.alignment);
  float wrapWidth = std::clamp(size.x * canvasScale, 1.f, float(kMaxSide));
  // Sizes are rounded to whole pixels after scaling: font size 40 at scale 1.5 asks for 60. A line
  // spacing that is not finite becomes 1, because a NaN would break the ordering the map depends
  // on.
  KeyView key{text,
              style.bold,
              int(std::lround(std::clamp(style.fontSize * canvasScale, 1.f, float(kMaxPixels)))),
              style.wrap ? int(std::lround(wrapWidth)) : 0,
              Rgb(style.color),
              int(std::lround(anchor.x * 2)),
              std::isfinite(style.lineSpacing) ? std::max(style.lineSpacing, 0.f) : 1};
  auto it = texts_.find(key);
  if (it == texts_.end()) {
    Key stored{std::string(text), key.bold, key.pixels, key.wrapWidth, key.rgb, key.column, key.lineSpacing};
    it = texts_.emplace(std::move(stored), Render(key)).first;
  }
  Rendered& rendered = it->second;
  // Stamped before the texture test, so that a failed label also stays cached while it is asked
  // for.
  rendered.lastDrawn = frame_;
  if (!rendered.texture) return;

  Vec2 block = Vec2{float(rendered.width), float(rendered.height)} * (1 / canvasScale);
  // The anchor shares out the free space, down from the top edge as y points up. A block 40 high
  // in a rectangle of 100 at 0.5 starts 30 below the top; a block larger than the rectangle sticks
  // out on the sides the anchor leaves free.
  Vec2 topLeft{local.min.x + anchor.x * (size.x - block.x), local.max.y - anchor.y * (size.y - block.y)};
  // The colour is already in the texture, so the tint is white with the style's opacity.
  Color alpha{1, 1, 1, style.color.a};
  if (IsUnscaled(world, canvasScale)) {
    painter.Blit(rendered.texture.get(), world.Apply(topLeft), alpha);
  } else {
    Rect area{{topLeft.x, topLeft.y - block.y}, {topLeft.x + block.x, topLeft.y}};
    painter.Quad(rendered.texture.get(), {0, 0, rendered.width, rendered.height}, world, area, alpha);
  }
}

void SdlTextRenderer::EndFrame() {
  ++frame_;
  std::erase_if(texts_, [this](const auto& entry) { return frame_ - entry.second.lastDrawn > kKeepFrames; });
  // Fonts that failed to open are kept, or the next text would try them and log the error again.
  std::erase_if(
      fonts_, [this](const auto& entry) { return entry.second.font && frame_ - entry.second.lastUsed > kKeepFrames; });
}

size_t SdlTextRenderer::OpenFonts() const {
  return std::count_if(fonts_.begin(), fonts_.end(), [](const auto& entry) { return entry.second.font != nullptr; });
}

}  // namespace engine
