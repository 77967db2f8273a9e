#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/sdl/SdlPictureTextures.h"
#include "engine/sdl/SdlSpriteTextures.h"
#include "engine/sdl/TextureFacts.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "sdl/RenderFixture.h"

using namespace render_test;

namespace {

json Sprite(const std::string& sprite, json extra = json::object()) {
  json image = {{"type", "Image"}, {"sprite", sprite}};
  image.update(extra);
  return {image};
}

// A picture on a card with rounded, soft corners: transparent outside, opaque inside.
std::shared_ptr<engine::Picture> RoundedPicture(int side, float radius) {
  auto picture = std::make_shared<engine::Picture>();
  picture->width = picture->height = side;
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      float dx = std::max({radius - x - 0.5f, x + 0.5f - (side - radius), 0.f});
      float dy = std::max({radius - y - 0.5f, y + 0.5f - (side - radius), 0.f});
      float alpha = std::clamp(radius + 0.5f - std::sqrt(dx * dx + dy * dy), 0.f, 1.f);
      picture->rgba.insert(picture->rgba.end(), {uint8_t(40 + x * 3), uint8_t(200 - y * 2), 90, uint8_t(alpha * 255)});
    }
  }
  return picture;
}

// The picture as a PNG file's bytes.
std::shared_ptr<const std::vector<uint8_t>> PngOf(const engine::Picture& picture) {
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(picture.rgba.data()), picture.width, picture.height, 32,
                                         picture.width * 4, SDL_PIXELFORMAT_RGBA32);
  std::vector<uint8_t> bytes(size_t(1) << 20);
  SDL_RWops* out = SDL_RWFromMem(bytes.data(), int(bytes.size()));
  EXPECT_EQ(IMG_SavePNG_RW(surface, out, 0), 0);
  bytes.resize(size_t(SDL_RWtell(out)));
  SDL_RWclose(out);
  SDL_FreeSurface(surface);
  return std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
}

class SdlPainter : public RenderTest {
 protected:
  std::vector<Rgb> Frame() const {
    std::vector<Rgb> pixels;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) pixels.push_back(At(x, y));
    return pixels;
  }
  engine::SdlRenderer& renderer() { return *frame().Renderer(); }
};

// The cheap ways (no blending for opaque things, fills for one colour, scaled copies, skipping
// what is covered) must draw what plain blended drawing draws, to the last bit.
TEST_F(SdlPainter, CheapWaysDrawExactlyWhatPlainDrawingDraws) {
  Build(Canvas("ui", {Box("background", 0, 0, 400, 400, Sprite("background")),
                      Box("card", 20, 20, 360, 360, Sprite("plate", {{"imageType", "Sliced"}, {"color", "#E9E3FF33"}})),
                      Box("frame", 40, 200, 150, 150, Sprite("picture_frame", {{"imageType", "Sliced"}}),
                          {Box("picture", 10, 10, 130, 130, {{{"type", "RawImage"}}})}),
                      Box("tile", 220, 220, 75, 75, Sprite("tile", {{"imageType", "Sliced"}})),
                      Box("coin", 300, 300, 48, 48, Sprite("coin")),
                      Box("label", 40, 40, 300, 60, {{{"type", "Text"}, {"text", "¡Genial!"}, {"fontSize", 40}}}),
                      Box("dim", 0, 0, 400, 400, Sprite("white", {{"color", "#00000099"}})),
                      Box("panel", 100, 60, 200, 180, Sprite("panel", {{"imageType", "Sliced"}})),
                      Box("fading", 120, 80, 64, 64, Sprite("coin", {{"color", "#FFFFFF80"}}))}));
  rt.Find("ui/frame/picture")->GetComponent<engine::RawImage>()->Texture(RoundedPicture(96, 18));

  renderer().Plain(true);
  Draw();
  std::vector<Rgb> plain = Frame();
  renderer().Plain(false);
  Draw();  // draws directly, and asks for copies of the steady scaled draws
  EXPECT_EQ(Frame(), plain) << "drawn directly";
  Draw();  // makes the copies
  Draw();  // draws from them
  EXPECT_GT(renderer().CachedCopies(), 5u);
  EXPECT_EQ(Frame(), plain) << "drawn from the copies";
  Draw();  // multiplies the translucent card's colour into the copies
  Draw();
  EXPECT_EQ(Frame(), plain) << "drawn from the copies with the tint's colour in them";
}

// A translucent tint of colour is multiplied into a copy once, stretched or not, and the copy
// drawn under the alpha alone: SDL's arithmetic must come out the same to the bit.
TEST_F(SdlPainter, TranslucentTintsOfColourDrawTheSameFromCopiesWithTheColourIn) {
  Build(Canvas("ui", {Box("background", 0, 0, 400, 400, Sprite("background")),
                      Box("coin", 20, 20, 48, 48, Sprite("coin", {{"color", "#80C0FF99"}})),
                      Box("wide", 100, 100, 150, 70, Sprite("coin", {{"color", "#FF604077"}})),
                      // A screen fading in: its gradient, drawn as rows of one colour each.
                      Box("fading", 0, 250, 400, 150, Sprite("background", {{"color", "#C0E0FF80"}})),
                      // An opaque tint of colour, which SDL would blend otherwise from a copy.
                      Box("gold", 200, 250, 48, 48, Sprite("coin", {{"color", "#FFD080"}}))}));
  renderer().Plain(true);
  Draw();
  std::vector<Rgb> plain = Frame();
  renderer().Plain(false);
  for (int i = 0; i < 4; ++i) Draw();
  size_t copies = renderer().CachedCopies();
  EXPECT_EQ(Frame(), plain);
  rt.Find("ui/wide")->GetComponent<engine::Image>()->SetColor(engine::Color{1, 1, 1, 0.5f});
  for (int i = 0; i <= engine::SdlPainter::kKeepFrames; ++i) Draw();
  EXPECT_LT(renderer().CachedCopies(), copies) << "the copy of a tint no longer drawn is freed";
}

TEST_F(SdlPainter, ScaledCopiesAreMadeForSteadySizesOnlyAndFreedWhenUnused) {
  Build(Canvas("ui", {Box("coin", 0, 0, 50, 50, Sprite("coin"))}));
  engine::Node* coin = rt.Find("ui/coin");
  for (int i = 0; i < 6; ++i) {
    coin->SizeDelta({50.f + i, 50.f + i});  // a pop-in: a new size every frame
    Draw();
  }
  EXPECT_EQ(renderer().CachedCopies(), 0u);
  Draw();
  Draw();
  EXPECT_EQ(renderer().CachedCopies(), 1u);
  coin->SetActive(false);
  for (int i = 0; i <= engine::SdlPainter::kKeepFrames; ++i) Draw();
  EXPECT_EQ(renderer().CachedCopies(), 0u);
}

TEST_F(SdlPainter, SpritesOfAScreenLeftAreFreedAndDecodedAgainWhenItComesBack) {
  Build(Canvas("ui", {Box("coin", 0, 0, 128, 128, Sprite("coin"))}));
  engine::Node* coin = rt.Find("ui/coin");
  Draw();
  int made = renderer().TexturesCreated();
  Rgb shown = At(64, 64);
  coin->SetActive(false);
  for (int i = 0; i <= engine::SdlSpriteTextures::kKeepFrames; ++i) Draw();
  coin->SetActive(true);
  Draw();
  EXPECT_EQ(renderer().TexturesCreated(), made + 1);
  EXPECT_EQ(At(64, 64), shown) << "drawn again, from a new texture";
}

// A picture that keeps its file lives at the size it is drawn at: its own texture goes once a
// steady size has its copy, and comes back from the file when another size is drawn.
TEST_F(SdlPainter, PicturesThatKeepTheirFileAreHeldAtTheSizeTheyAreDrawnAt) {
  auto kept = RoundedPicture(96, 18), unkept = RoundedPicture(64, 12);
  kept->encoded = PngOf(*kept);
  Build(Canvas("ui", {Box("background", 0, 0, 400, 400, Sprite("background")),
                      Box("kept", 40, 40, 130, 130, {{{"type", "RawImage"}}}),
                      Box("unkept", 250, 250, 100, 100, {{{"type", "RawImage"}}})}));
  engine::Node* node = rt.Find("ui/kept");
  node->GetComponent<engine::RawImage>()->Texture(kept);
  rt.Find("ui/unkept")->GetComponent<engine::RawImage>()->Texture(unkept);
  renderer().ReleasePicturePixels(true);
  renderer().Plain(true);
  Draw();
  std::vector<Rgb> small = Frame();
  node->SizeDelta({200, 200});
  Draw();
  std::vector<Rgb> large = Frame();
  node->SizeDelta({130, 130});
  renderer().Plain(false);

  for (int i = 0; i <= engine::SdlPictureTextures::kKeepOwnFrames + 2; ++i) Draw();
  EXPECT_EQ(Frame(), small);
  EXPECT_EQ(renderer().PictureTextures(), 3u) << "the kept picture's copy; the other's texture and copy";
  int made = renderer().TexturesCreated();
  node->SizeDelta({200, 200});
  Draw();
  EXPECT_EQ(renderer().TexturesCreated(), made + 1) << "decoded again from its file";
  EXPECT_EQ(Frame(), large);
  Draw();
  Draw();
  EXPECT_EQ(Frame(), large) << "from its new copy";
}

TEST(TextureFacts, OpaquePartIsTheLargestEvenlyInsetRectangleOfFullAlpha) {
  auto rounded = RoundedPicture(40, 10);
  SDL_Rect inside = engine::TextureFacts::FindOpaquePart(rounded->rgba.data(), 40, 40, 160);
  EXPECT_GT(inside.x, 0);
  EXPECT_LT(inside.x, 10) << "a corner's radius insets less than itself";
  EXPECT_EQ(inside.w, 40 - 2 * inside.x);
  for (int y = inside.y; y < inside.y + inside.h; ++y)
    for (int x = inside.x; x < inside.x + inside.w; ++x) ASSERT_EQ(rounded->rgba[(y * 40 + x) * 4 + 3], 255);

  std::vector<uint8_t> solid(8 * 4 * 4, 255), hollow = solid;
  EXPECT_EQ(engine::TextureFacts::FindOpaquePart(solid.data(), 8, 4, 32).w, 8);
  hollow[(2 * 8 + 4) * 4 + 3] = 0;  // a see-through pixel in the middle
  EXPECT_EQ(engine::TextureFacts::FindOpaquePart(hollow.data(), 8, 4, 32).w, 0);
}

}  // namespace
