#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/scene/Layout.h"
#include "engine/scene/Runtime.h"
#include "engine/sdl/AssetPaths.h"
#include "engine/sdl/SdlAtlas.h"
#include "engine/sdl/SdlHandles.h"
#include "engine/sdl/SdlRenderer.h"
#include "engine/sdl/SdlTextureFactory.h"
#include "engine/sdl/SpriteManifest.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/EngineComponents.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/SpriteCatalog.h"

namespace {

using nlohmann::json;

// Batched drawing through the atlas may differ from plain drawing by this much in a channel: the
// texture coordinates of a region in a large page round a little differently from those of the
// texture itself.
constexpr int kChannelTolerance = 2;

json Box(const std::string& name, float x, float y, float w, float h, json components, json extra = json::object()) {
  json box = {{"name", name},  {"anchorMin", {0, 0}}, {"anchorMax", {0, 0}},     {"pivot", {0, 0}},
              {"pos", {x, y}}, {"size", {w, h}},      {"components", components}};
  box.update(extra);
  return box;
}

json Sprite(const std::string& sprite, json extra = json::object()) {
  json image = {{"type", "Image"}, {"sprite", sprite}};
  image.update(extra);
  return {image};
}

std::shared_ptr<engine::Picture> Gradient(int width, int height, uint8_t blue) {
  auto picture = std::make_shared<engine::Picture>();
  picture->width = width;
  picture->height = height;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      picture->rgba.insert(picture->rgba.end(), {uint8_t(x * 255 / width), uint8_t(y * 255 / height), blue, 255});
  return picture;
}

// A gradient whose corners are see-through, as a clue picture's rounded ones are.
std::shared_ptr<engine::Picture> Rounded(int side, int corner) {
  auto picture = Gradient(side, side, 120);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      int dx = std::max({corner - x, x - (side - 1 - corner), 0}),
          dy = std::max({corner - y, y - (side - 1 - corner), 0});
      if (dx * dx + dy * dy > corner * corner) picture->rgba[(size_t(y) * side + x) * 4 + 3] = 0;
    }
  return picture;
}

// An OpenGL renderer on a hidden window of SDL's offscreen video driver (EGL, no display needed);
// the tests skip where the machine has none. One for the whole run, left open at exit: closing it
// unloads Mesa's driver, whose memory kept till then the leak checker could no longer name. (A
// program of their own: the window tests want SDL's video closed and on another driver.)
SDL_Renderer* OpenGl(int width, int height, std::string& error) {
  static SDL_Renderer* renderer = [&]() -> SDL_Renderer* {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    SDL_Window* window = nullptr;
    SDL_Renderer* made = nullptr;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0)
      window = SDL_CreateWindow("gpu", 0, 0, width, height, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
    if (window) made = SDL_CreateRenderer(window, -1, 0);
    SDL_RendererInfo info;
    if (made && SDL_GetRendererInfo(made, &info) == 0 && std::string(info.name).rfind("opengl", 0) == 0) return made;
    error = SDL_GetError();
    return nullptr;
  }();
  return renderer;
}

class SdlGpuPainter : public ::testing::Test {
 protected:
  static constexpr int kWidth = 400, kHeight = 400;

  void SetUp() override {
    engine::RegisterEngineComponents();
    rt.SetScreen({kWidth, kHeight});
    std::string error;
    sdlRenderer_ = OpenGl(kWidth, kHeight, error);
    if (!sdlRenderer_) GTEST_SKIP() << "no OpenGL renderer here: " << error;
    auto assets = engine::AssetPaths::Of(LUMO_RESOURCE_DIR);
    auto sprites = engine::SpriteManifest::Load(assets.spriteList, assets.spriteDir);
    sprites.Register();
    renderer_ = std::make_unique<engine::SdlRenderer>(sdlRenderer_, std::move(sprites), assets.fontDir);
  }
  void TearDown() override {
    renderer_.reset();
    engine::SpriteCatalog::Clear();
  }

  std::vector<uint8_t> Draw() {
    list.Build(rt.World());
    renderer_->Draw(list);
    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 4);
    EXPECT_EQ(SDL_RenderReadPixels(sdlRenderer_, nullptr, SDL_PIXELFORMAT_RGBA32, pixels.data(), kWidth * 4), 0);
    return pixels;
  }

  // Draws plainly, then the way the painter picks three frames running, and checks each frame
  // against the plain one.
  void ExpectSameAsPlain() {
    renderer_->Plain(true);
    std::vector<uint8_t> plain = Draw();
    renderer_->Plain(false);
    for (int frame = 0; frame < 3; ++frame) {
      std::vector<uint8_t> drawn = Draw();
      int worst = 0;
      size_t at = 0;
      for (size_t i = 0; i < drawn.size(); ++i) {
        int diff = std::abs(int(drawn[i]) - int(plain[i]));
        if (diff > worst) worst = diff, at = i / 4;
      }
      EXPECT_LE(worst, kChannelTolerance)
          << "frame " << frame << ", worst at pixel " << at % kWidth << ", " << at / kWidth << " (from the top)";
    }
  }

  engine::Node* Build(const json& children) {
    return engine::Layouts::Build({{"name", "ui"},
                                   {"components", {{{"type", "Canvas"}}, {{"type", "GraphicRaycaster"}}}},
                                   {"children", children}},
                                  nullptr);
  }

  engine::Runtime rt;
  engine::DrawList list;
  std::unique_ptr<engine::SdlRenderer> renderer_;
  SDL_Renderer* sdlRenderer_ = nullptr;
};

// Every kind of drawing: stretched and 9-sliced sprites, tints translucent and of colour, a dim
// overlay of one colour, text, a picture, a turned sprite and a radial fill.
TEST_F(SdlGpuPainter, BatchedDrawingDrawsWhatPlainDrawingDrawsInAFewCalls) {
  Build({Box("background", 0, 0, 400, 400, Sprite("background")),
         Box("card", 20, 20, 360, 360, Sprite("plate", {{"imageType", "Sliced"}, {"color", "#E9E3FF33"}})),
         Box("picture", 50, 210, 130, 130, {{{"type", "RawImage"}}}),
         Box("tile", 220, 220, 75, 75, Sprite("tile", {{"imageType", "Sliced"}})),
         Box("coin", 300, 300, 48, 48, Sprite("coin", {{"color", "#80C0FFCC"}})),
         Box("label", 40, 40, 300, 60, {{{"type", "Text"}, {"text", "¡Genial!"}, {"fontSize", 40}}}),
         Box("dim", 0, 0, 400, 400, Sprite("white", {{"color", "#00000066"}})),
         Box("turned", 250, 120, 64, 64, Sprite("coin"), {{"rotation", 30}}),
         Box("timer", 120, 100, 80, 80,
             Sprite("coin", {{"imageType", "Filled"}, {"fillMethod", "Radial360"}, {"fillAmount", 0.6}}))});
  rt.Find("ui/picture")->GetComponent<engine::RawImage>()->Texture(Gradient(96, 96, 90));
  ExpectSameAsPlain();
  // The background's column from its own texture and the picture, both opaque and large,
  // unblended; the rest blended in one batch around the picture, but for the turned sprite and the
  // radial fill, from the sprite's own texture.
  EXPECT_LE(renderer_->DrawCalls(), 5);
}

// Pictures with see-through corners, scaled up and down: drawn from copies scaled once, unblended
// inside their corners and blended at their edges, as plain drawing draws them over what lies beneath.
TEST_F(SdlGpuPainter, PicturesScaledOnceAreDrawnUnblendedOnlyWhereOpaque) {
  Build({Box("background", 0, 0, 400, 400, Sprite("background")), Box("up", 10, 10, 251, 247, {{{"type", "RawImage"}}}),
         Box("down", 230, 230, 163, 157, {{{"type", "RawImage"}}})});
  rt.Find("ui/up")->GetComponent<engine::RawImage>()->Texture(Rounded(96, 20));
  rt.Find("ui/down")->GetComponent<engine::RawImage>()->Texture(Rounded(300, 40));
  ExpectSameAsPlain();
}

// More pictures at their own size than the atlas's pages hold: it starts again within the frame,
// and what does not fit then is drawn from its own texture, all as plain drawing draws it.
TEST_F(SdlGpuPainter, PicturesBeyondTheAtlasAreDrawnFromTheirOwn) {
  constexpr int kSide = engine::SdlAtlas::kLargestSide;
  constexpr int kPerPage = (engine::SdlAtlas::kPageSide / kSide) * (engine::SdlAtlas::kPageSide / kSide);
  constexpr int kPictures = kPerPage * engine::SdlAtlas::kMostPages + 3;
  json boxes = json::array();
  // Translucent, so that none hides another.
  for (int i = 0; i < kPictures; ++i)
    boxes.push_back(Box("p" + std::to_string(i), float(i % 6) * -20, float(i / 6) * -20, kSide, kSide,
                        {{{"type", "RawImage"}, {"color", "#FFFFFF40"}}}));
  Build(boxes);
  for (int i = 0; i < kPictures; ++i)
    rt.Find("ui/p" + std::to_string(i))
        ->GetComponent<engine::RawImage>()
        ->Texture(Gradient(kSide, kSide, uint8_t(i * 7)));
  ExpectSameAsPlain();
  EXPECT_GT(renderer_->DrawCalls(), 2);
}

// Textures larger than the atlas takes, at their own size and at odd ones, and partly hidden: the
// texture coordinates of the far edge of what is left of them must not round past the texture,
// which SDL refuses.
TEST_F(SdlGpuPainter, TexturesTooLargeForTheAtlasAreDrawnFromTheirOwnAtAnySize) {
  struct Case {
    int width, height;
    float x, y, w, h;
  };
  const Case cases[] = {{587, 223, -100, 20, 587, 223}, {613, 229, -50, 250, 397, 131}, {700, 77, -150, 300, 533, 59}};
  json boxes = json::array();
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    boxes.push_back(Box("p" + std::to_string(i), c.x, c.y, c.w, c.h, {{{"type", "RawImage"}}}));
  }
  // Hides the top 27 rows of the first: what is left starts at an odd fraction of it.
  boxes.push_back(Box("cover", 0, 216, 300, 27, Sprite("white")));
  Build(boxes);
  for (size_t i = 0; i < std::size(cases); ++i)
    rt.Find("ui/p" + std::to_string(i))
        ->GetComponent<engine::RawImage>()
        ->Texture(Gradient(cases[i].width, cases[i].height, 200));
  ExpectSameAsPlain();
}

// A screen's textures of every shape share one page: long edges of stretched panels, tall ones and
// small icons, which a page cut into shelves by height spread over two. Full, the atlas opens no
// page until it is cleared; then what the frame draws may open one, and the next clear lets it go.
TEST_F(SdlGpuPainter, TheAtlasPacksTexturesOfEveryShapeInOnePageAndGrowsOnlyAfterAClear) {
  engine::SdlTextureFactory factory(sdlRenderer_);
  std::vector<engine::TexturePtr> textures;
  auto make = [&](int width, int height) {
    textures.push_back(factory.FromPicture(*Gradient(width, height, 40), "test"));
    return textures.back().get();
  };
  engine::SdlAtlas atlas(sdlRenderer_);
  std::vector<SDL_Texture*> screen;
  // Side edges of panels of six heights, each too unlike the others to share a shelf with them.
  for (int height : {888, 640, 480, 360, 270, 200})
    screen.insert(screen.end(), {make(40, height), make(height, 40), make(96, 96), make(402, 24)});
  for (int i = 0; i < 4; ++i) screen.push_back(make(410, 410));
  SDL_Texture* page = nullptr;
  for (SDL_Texture* texture : screen) {
    std::optional<engine::SdlAtlas::Region> region = atlas.Place(texture);
    ASSERT_TRUE(region);
    page = page ? page : region->page;
    EXPECT_EQ(region->page, page);
  }
  EXPECT_EQ(atlas.Bytes(), size_t(engine::SdlAtlas::kPageSide) * engine::SdlAtlas::kPageSide * 4);

  std::vector<SDL_Texture*> more;
  for (int i = 0; i < 20; ++i) more.push_back(make(500, 500));
  size_t placed = 0;
  while (placed < more.size() && atlas.Place(more[placed])) ++placed;
  EXPECT_LT(placed, more.size());  // full, and no second page
  EXPECT_EQ(atlas.Bytes(), size_t(engine::SdlAtlas::kPageSide) * engine::SdlAtlas::kPageSide * 4);
  atlas.Clear();
  for (SDL_Texture* texture : more) atlas.Place(texture);
  EXPECT_EQ(atlas.Bytes(), size_t(engine::SdlAtlas::kPageSide) * engine::SdlAtlas::kPageSide * 4 * 2);
  atlas.EndFrame();
  atlas.Clear();
  EXPECT_EQ(atlas.Bytes(), size_t(engine::SdlAtlas::kPageSide) * engine::SdlAtlas::kPageSide * 4);
}

}  // namespace
