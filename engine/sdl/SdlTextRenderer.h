#pragma once

#include <SDL_ttf.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "engine/core/Math.h"
#include "engine/sdl/SdlPainter.h"
#include "engine/sdl/SdlTextureFactory.h"
#include "engine/ui/Rect.h"
#include "engine/ui/TextAnchor.h"

namespace engine {

struct TextStyle {
  bool bold = false;
  int fontSize = 40;  // layout units
  Color color;
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool wrap = true;  // break lines at the rectangle's width
  float lineSpacing = 1;
};

// UTF-8 text through SDL2_ttf in Comfortaa (Bold or Regular). Glyphs are rendered at the font
// size times the canvas scale and placed on whole pixels, so that text stays sharp; a label
// scaled or turned beyond that (a pop-in) stretches its texture instead of rendering anew. Each
// text is rendered once into a texture, kept while it is drawn and freed a while after; a font
// size that renders nothing new for as long is closed too (with its glyph cache and shaper).
class SdlTextRenderer {
 public:
  // Frames an undrawn text keeps its texture, and an unused font stays open.
  static constexpr int64_t kKeepFrames = 120;

  SdlTextRenderer(std::filesystem::path fontDir, SdlTextureFactory& factory);
  ~SdlTextRenderer();
  SdlTextRenderer(const SdlTextRenderer&) = delete;
  SdlTextRenderer& operator=(const SdlTextRenderer&) = delete;

  // Draws text in a local rectangle; canvasScale is screen pixels per layout unit of the canvas.
  void Draw(SdlPainter& painter, std::string_view text, const TextStyle& style, const Affine& world, const Rect& local,
            float canvasScale);
  // Frees the textures of texts that have not been drawn for kKeepFrames frames, and closes the
  // fonts that have rendered nothing for as long.
  void EndFrame();
  // Fonts open now.
  size_t OpenFonts() const;

 private:
  // What makes a rendering differ; Text is std::string in the cache and std::string_view for
  // look-ups, so a steady frame allocates nothing.
  template <typename Text>
  struct BasicKey {
    Text text;
    bool bold;
    int pixels, wrapWidth;  // wrapWidth 0: no wrapping
    uint32_t rgb;
    int column;  // 0 left, 1 centre, 2 right
    float lineSpacing;
    auto Tie() const { return std::tuple(std::string_view(text), bold, pixels, wrapWidth, rgb, column, lineSpacing); }
  };
  using Key = BasicKey<std::string>;
  using KeyView = BasicKey<std::string_view>;
  struct KeyLess {
    using is_transparent = void;
    bool operator()(const auto& a, const auto& b) const { return a.Tie() < b.Tie(); }
  };
  struct Rendered {
    TexturePtr texture;
    int width = 0, height = 0;
    int64_t lastDrawn = 0;
  };

  TTF_Font* Font(bool bold, int pixels);
  Rendered Render(const KeyView& key);

  std::filesystem::path fontDir_;
  SdlTextureFactory& factory_;
  bool ttfReady_ = false;
  struct OpenFont {
    FontPtr font;  // null: the font would not open (reported once, never tried again)
    int64_t lastUsed = 0;
  };
  std::map<std::pair<bool, int>, OpenFont> fonts_;
  std::map<Key, Rendered, KeyLess> texts_;
  int64_t frame_ = 0;
};

}  // namespace engine
