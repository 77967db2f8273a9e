/*
 * Builds small scenes from JSON, draws them and checks what comes out: single pixels, counts of
 * inked pixels, textures made, fonts open and lines logged. The usual path runs from Canvas and
 * Box, which describe a layout, through Build, which makes nodes of it, and Draw, which renders
 * them, to At and Inked, which read the frame. Readings show the last drawing, so a test that
 * changes a node draws again before it looks. Positions count from the bottom left with y going
 * up, unlike the rows of a picture, which start at the top.
 */
#include <cstdlib>
#include <fstream>
#include <unistd.h>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/ImageDecoder.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "support/LogCapture.h"
#include "sdl/RenderFixture.h"

using namespace render_test;
using engine::LogLevel;

namespace {

// Compared with EXPECT_EQ these demand a pixel with no blending at all; places where scaling or
// soft edges mix colours go through Near instead.
constexpr Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kCream{0xFF, 0xF8, 0xEC};

// Smooth scaling blends a little across a picture's edges.
testing::AssertionResult Near(Rgb actual, Rgb expected, int tolerance = 8) {
  // Each channel is held to the tolerance by itself, so with 8 a pixel of (247, 8, 0) still counts
  // as red, but (246, 0, 0) does not.
  if (std::abs(actual.r - expected.r) <= tolerance && std::abs(actual.g - expected.g) <= tolerance &&
      std::abs(actual.b - expected.b) <= tolerance)
    return testing::AssertionSuccess();
  return testing::AssertionFailure() << actual << " is not near " << expected;
}

// The outermost braces make a list of components with one entry, which is what Box takes; the
// inner ones make that component's object.
json Plain(const std::string& colour) { return {{{"type", "Image"}, {"color", colour}}}; }
json Sprite(const std::string& sprite, json extra = json::object()) {
  // Keys in extra are merged last, so they win over the two set here.
  json image = {{"type", "Image"}, {"sprite", sprite}};
  image.update(extra);
  return {image};
}

using SdlRenderer = RenderTest;

// The edges are half open: 80 wide from x = 100 covers columns 100 to 179, and 60 high from y = 50
// covers rows 50 to 109. The four black probes lie one pixel outside each side, and the exact ink
// count of 4800 + 4000 catches stray pixels anywhere else.
TEST_F(SdlRenderer, OpaqueImagesCoverTheirRectangleAndNothingElse) {
  Build(Canvas("ui", {Box("plain", 100, 50, 80, 60, Plain("#FF0000")),
                      Box("sprite", 250, 250, 40, 100, Sprite("white", {{"color", "#00FF00"}}))}));
  Draw();
  EXPECT_EQ(At(100, 50), kRed);
  EXPECT_EQ(At(179, 109), kRed);
  EXPECT_EQ(At(99, 80), kBlack);
  EXPECT_EQ(At(180, 80), kBlack);
  EXPECT_EQ(At(140, 49), kBlack);
  EXPECT_EQ(At(140, 110), kBlack);
  EXPECT_EQ(Inked(0, 0, kWidth, kHeight), 80 * 60 + 40 * 100);
  EXPECT_EQ(At(270, 300), kGreen) << "the white sprite tinted";
}

TEST_F(SdlRenderer, RotatedAndScaledImagesFollowTheirWorldMatrix) {
  // A 100 × 20 bar turned a quarter about its centre stands upright; scaled 2 × 0.5 it lies
  // twice as long and half as high.
  json turned = Box("turned", 50, 190, 100, 20, Sprite("white", {{"color", "#FF0000"}}));
  // With the pivot in the middle, the position names the bar's centre, so it moves from the corner
  // (50, 190) to (50 + 50, 190 + 10) = (100, 200). Turned, the bar covers about x 90 to 110 and y
  // 150 to 250.
  turned["pivot"] = {0.5, 0.5};
  turned["pos"] = {100, 200};
  turned["rotation"] = 90;
  json scaled = Box("scaled", 200, 300, 100, 20, Plain("#0000FF"));
  // Scaling works from the corner at (200, 300), so the bar reaches x = 400 and y = 310.
  scaled["scale"] = {2, 0.5};
  Build(Canvas("ui", {turned, scaled}));
  Draw();
  EXPECT_EQ(At(100, 245), kRed);
  EXPECT_EQ(At(100, 155), kRed);
  // This point lies inside the bar as it was before turning, so it fails if the rotation is
  // ignored.
  EXPECT_EQ(At(130, 200), kBlack);
  EXPECT_EQ(At(395, 305), kBlue);
  // Row 312 is inside the unscaled height of 20 but above the scaled height of 10.
  EXPECT_EQ(At(250, 312), kBlack);
}

TEST_F(SdlRenderer, HorizontalAndVerticalFillsShowThePartFromTheirOrigin) {
  json fill = {{"imageType", "Filled"}, {"fillAmount", 0.5}, {"color", "#FF0000"}};
  auto Filled = [&](const char* method, int origin) {
    // A copy, so that one box's method and origin don't leak into the next.
    json f = fill;
    f["fillMethod"] = method;
    f["fillOrigin"] = origin;
    return Sprite("white", f);
  };
  // Origin 0 is the left or bottom side and origin 1 the right or top. The four boxes tile the
  // frame without overlapping, so the ink can be counted in one go at the end.
  Build(Canvas(
      "ui",
      {Box("left", 0, 0, 200, 200, Filled("Horizontal", 0)), Box("right", 200, 0, 200, 200, Filled("Horizontal", 1)),
       Box("bottom", 0, 200, 200, 200, Filled("Vertical", 0)), Box("top", 200, 200, 200, 200, Filled("Vertical", 1))}));
  Draw();
  struct Case {
    const char* name;
    int shownX, shownY, hiddenX, hiddenY;
  } cases[] = {
      {"left", 50, 100, 150, 100},
      {"right", 350, 100, 250, 100},
      {"bottom", 100, 250, 100, 350},
      {"top", 300, 350, 300, 250},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(At(c.shownX, c.shownY), kRed);
    EXPECT_EQ(At(c.hiddenX, c.hiddenY), kBlack);
  }
  // Half of each 200 × 200 box is 200 × 100 pixels; an exact match means the cut falls on a whole
  // pixel with no soft edge.
  EXPECT_EQ(Inked(0, 0, kWidth, kHeight), 4 * 200 * 100);
}

TEST_F(SdlRenderer, RadialFillSweepsFromItsOriginInItsDirection) {
  struct Case {
    bool clockwise;
    int origin;
    float amount;
    std::vector<std::pair<int, int>> shown, hidden;  // quadrant centres of the 200 × 200 image
  } cases[] = {
      // From the bottom a clockwise quarter turns to the left; counter-clockwise to the right.
      {true, 0, 0.25f, {{50, 50}}, {{150, 50}, {50, 150}, {150, 150}}},
      {false, 0, 0.25f, {{150, 50}}, {{50, 50}, {50, 150}, {150, 150}}},
      {true, 2, 0.5f, {{150, 150}, {150, 50}}, {{50, 50}, {50, 150}}},
      {true, 0, 0.75f, {{50, 50}, {50, 150}, {150, 150}}, {{150, 50}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "origin " << c.origin << ", amount " << c.amount);
    engine::Node* root = Build(Canvas("ui", {Box("dial", 0, 0, 200, 200,
                                                 Sprite("white", {{"imageType", "Filled"},
                                                                  {"fillMethod", "Radial360"},
                                                                  {"fillOrigin", c.origin},
                                                                  {"fillClockwise", c.clockwise},
                                                                  {"fillAmount", c.amount}}))}));
    Draw();
    for (auto [x, y] : c.shown) EXPECT_NE(At(x, y), kBlack) << x << ", " << y;
    for (auto [x, y] : c.hidden) EXPECT_EQ(At(x, y), kBlack) << x << ", " << y;
    // The slanted edges of a sweep needn't cover whole pixels exactly, so the area may be off by
    // 1% of the image: a quarter is 10000 pixels, give or take 400.
    EXPECT_NEAR(Inked(0, 0, 200, 200), 200 * 200 * c.amount, 200 * 200 * 0.01);
    // Each case draws in the same place, so the old dial has to go at once or its ink would show
    // in the next case's hidden quadrants.
    rt.DestroyImmediate(root);
  }
}

TEST_F(SdlRenderer, SlicedPanelKeepsItsRoundCornersAndStretchesItsEdges) {
  // The ground comes first so that it lies beneath both panels and shows blue wherever they are
  // transparent.
  Build(Canvas("ui", {Box("ground", 0, 0, 400, 400, Plain("#0000FF")),
                      Box("panel", 0, 0, 400, 300, Sprite("panel", {{"imageType", "Sliced"}})),
                      Box("stretched", 0, 300, 400, 100, Sprite("panel"))}));
  Draw();
  // The panel's body starts 24 px in from its sprite's left and 16 px down from its top.
  const int top = 299;
  // Column 26 and 18 rows down are each 2 px inside the body's bounding box, a spot that only a
  // rounded corner leaves open.
  EXPECT_TRUE(Near(At(26, top - 18), kBlue, 16)) << "the rounded corner lets the ground through";
  EXPECT_EQ(At(200, top - 18), kCream) << "the top edge is opaque";
  EXPECT_EQ(At(30, 150), kCream) << "the left edge keeps its width";
  EXPECT_EQ(At(370, 150), kCream) << "so does the right edge";
  // Column 30 is 6 px into the body when the border keeps its 24 px, as in the sliced panel, but
  // still in the margin when the whole sprite is stretched to 400 px.
  EXPECT_TRUE(Near(At(30, 350), kBlue, 16)) << "a simple image stretches its margin over that place instead";
}

TEST_F(SdlRenderer, TextLeavesInkInsideItsRectangleOnly) {
  json label =
      Box("label", 50, 150, 300, 100,
          {{{"type", "Text"}, {"text", "Ñú"}, {"fontSize", 60}, {"alignment", "MiddleCenter"}, {"color", "#FFFFFF"}}});
  Build(Canvas("ui", {label}));
  Draw();
  int inside = Inked(50, 150, 350, 250);
  EXPECT_GT(inside, 1000);
  // The whole frame holds no more ink than the label's rectangle, so nothing was drawn outside it.
  EXPECT_EQ(Inked(0, 0, kWidth, kHeight), inside);
  EXPECT_EQ(Inked(50, 150, 140, 250), 0) << "centred: the margins stay clear";
  EXPECT_EQ(Inked(260, 150, 350, 250), 0);
  EXPECT_EQ(Inked(50, 150, 350, 170), 0);
}

TEST_F(SdlRenderer, TextWrapsAtItsWidthAndAligns) {
  json text = {{"type", "Text"}, {"text", "uno dos tres cuatro"}, {"fontSize", 40}, {"color", "#FFFFFF"}};
  json right = text;
  right["alignment"] = "UpperRight";
  json oneLine = text;
  oneLine["wrap"] = false;
  Build(Canvas("ui", {Box("wrapped", 0, 0, 150, 400, {text}), Box("right", 200, 0, 200, 400, {right}),
                      Box("long", 0, 0, 10, 30, {oneLine})}));
  // The long line starts in the same corner as the wrapped text, so the two are shown in turn to
  // keep their ink apart.
  rt.Find("ui/long")->SetActive(false);
  Draw();
  // These rows lie 70 to 150 px below the top of the box, beyond the first line of 40 px text.
  EXPECT_GT(Inked(0, 250, 150, 330), 0) << "further lines below the first";
  EXPECT_EQ(Inked(150, 0, 200, 400), 0) << "no line runs past the width";
  EXPECT_GT(Inked(370, 360, 400, 400), 0) << "right aligned";
  EXPECT_EQ(Inked(200, 0, 400, 200), 0) << "upper aligned";

  rt.Find("ui/long")->SetActive(true);
  rt.Find("ui/wrapped")->SetActive(false);
  rt.Find("ui/right")->SetActive(false);
  Draw();
  // The rectangle is only 10 px wide, so ink from x = 200 on can only come from a line that was
  // neither wrapped nor clipped.
  EXPECT_GT(Inked(200, 0, 400, 60), 0) << "an unwrapped line runs past its rectangle";
}

TEST_F(SdlRenderer, LabelsDrawStraightInScreenPixelsOverTheFrame) {
  Build(Canvas("ui", {Box("ground", 0, 0, 400, 400, Plain("#0000FF"))}));
  Draw();
  engine::TextStyle style{.fontSize = 20, .color = {1, 0, 0, 1}, .wrap = false};
  // Drawn after Draw and without a node, straight onto the finished frame; another Draw would
  // paint over it.
  frame().Renderer()->DrawLabel("16.7 ms (60 fps)", style, {{0, 380}, {400, 400}});
  int red = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      Rgb c = At(x, y);
      // The ground has no red, so red above 128 picks out pixels that the label covers by more
      // than about half and skips its faint edges.
      if (c.r > 128) {
        ++red;
        // The rectangle starts at row 380; five rows of slack are allowed below it.
        EXPECT_GE(y, 375) << x;
        EXPECT_LT(x, 250) << y;
      }
    }
  EXPECT_GT(red, 100);
}

TEST_F(SdlRenderer, HigherSortingOrderDrawsAboveLowerWhateverTheHierarchy) {
  // The canvas with the higher order is built first, so drawing in the order of building would put
  // it underneath and fail the checks at x = 175.
  Build(Canvas("high", {Box("red", 100, 100, 100, 100, Plain("#FF0000"))}, 2));
  Build(Canvas("low",
               {Box("green", 150, 150, 100, 100, Plain("#00FF00")), Box("blue", 150, 100, 100, 50, Plain("#0000FF"))}));
  Draw();
  EXPECT_EQ(At(175, 175), kRed);
  EXPECT_EQ(At(225, 225), kGreen);
  EXPECT_EQ(At(175, 125), kRed);
  EXPECT_EQ(At(225, 125), kBlue);
}

TEST_F(SdlRenderer, ScrollViewsClipWhatTheyHold) {
  // The content is twice as high as its viewport: from y = 100 it would reach 500, but only rows
  // 100 to 299 may show.
  json content = Box("content", 0, 0, 200, 400, Plain("#FF0000"));
  json viewport = Box("viewport", 100, 100, 200, 200, json::array(), {content});
  json view = Box("view", 0, 0, 400, 400,
                  {{{"type", "ScrollRect"}, {"viewport", "viewport"}, {"content", "viewport/content"}}}, {viewport});
  Build(Canvas("ui", {view}));
  Draw();
  EXPECT_EQ(At(150, 150), kRed);
  EXPECT_EQ(At(150, 350), kBlack) << "content above the viewport is clipped";
  EXPECT_EQ(Inked(0, 0, kWidth, kHeight), 200 * 200);
}

TEST_F(SdlRenderer, PicturesDrawRightWayUpAndDamagedOnesDrawNothing) {
  auto picture = std::make_shared<engine::Picture>();
  picture->width = 1;
  picture->height = 2;
  picture->rgba = {255, 0, 0, 255, 0, 0, 255, 255};  // red over blue
  // Copies the picture itself, not the pointer, so that cutting its bytes leaves the good one
  // whole.
  auto damaged = std::make_shared<engine::Picture>(*picture);
  // A picture of 1 × 2 needs 8 bytes, so 5 can't fill it.
  damaged->rgba.resize(5);
  LogCapture log;
  auto undecodable = engine::DecodePicture(std::string("not a picture"));
  Build(Canvas("ui", {Box("good", 0, 0, 100, 200, {{{"type", "RawImage"}}}),
                      Box("damaged", 200, 0, 100, 100, {{{"type", "RawImage"}}}),
                      Box("undecodable", 200, 200, 100, 100, {{{"type", "RawImage"}}})}));
  rt.Find("ui/good")->GetComponent<engine::RawImage>()->Texture(picture);
  rt.Find("ui/damaged")->GetComponent<engine::RawImage>()->Texture(damaged);
  rt.Find("ui/undecodable")->GetComponent<engine::RawImage>()->Texture(undecodable.picture);
  Draw();
  // The second drawing is there for the log check below: a report made on every frame would appear
  // twice.
  Draw();
  // The two source pixels are stretched to 100 rows each. The probes sit at the middle of each
  // half, farthest from the blend between them, and the first row of bytes ends up on top.
  EXPECT_TRUE(Near(At(50, 150), kRed));
  EXPECT_TRUE(Near(At(50, 50), kBlue));
  EXPECT_EQ(Inked(200, 0, 400, 400), 0);
  long damagedLines = std::count_if(log.lines.begin(), log.lines.end(),
                                    [](auto& line) { return line.text.find("damaged picture") != std::string::npos; });
  EXPECT_EQ(damagedLines, 1) << "reported once, not every frame";
}

TEST_F(SdlRenderer, ParticlesDrawAsTintedSpritesAboutTheirNode) {
  // A single burst of 20 at time 0 with no speed keeps the particles piled on the node, so 40 px
  // sprites reach about 20 px to each side. The empty zones begin 30 px away.
  json fx = Box("fx", 200, 200, 10, 10,
                {{{"type", "ParticleEffect"},
                  {"rate", 0},
                  {"bursts", {{0, 20}}},
                  {"startSpeed", {0, 0}},
                  {"startSize", 40},
                  {"startColor", "#FF0000"},
                  {"lifetime", 5}}});
  Build(Canvas("ui", {fx}));
  // Steps the runtime before drawing so that the burst can happen.
  rt.Frame();
  rt.Frame();
  Draw();
  Rgb centre = At(200, 200);
  EXPECT_GT(centre.r, 200);
  EXPECT_EQ(centre.g, 0);
  EXPECT_EQ(Inked(0, 0, 170, kHeight), 0);
  EXPECT_EQ(Inked(230, 0, kWidth, kHeight), 0);
}

TEST_F(SdlRenderer, SteadyFramesMakeNoTexturesAndNewTextMakesOne) {
  Build(Canvas("ui", {Box("tile", 0, 0, 150, 150, Sprite("tile", {{"imageType", "Sliced"}})),
                      Box("label", 0, 200, 400, 100, {{{"type", "Text"}, {"text", "A"}, {"fontSize", 80}}})}));
  Draw();
  int first = Textures();
  // At least one for the tile's sprite and one for the label's text.
  EXPECT_GE(first, 2);
  for (int i = 0; i < 3; ++i) Draw();
  EXPECT_EQ(Textures(), first);
  rt.Find("ui/label")->GetComponent<engine::Text>()->SetText("Ñ");
  Draw();
  Draw();
  EXPECT_EQ(Textures(), first + 1);
  rt.Find("ui/label")->GetComponent<engine::Text>()->Alpha(0.5f);
  Draw();
  EXPECT_EQ(Textures(), first + 1) << "fading a label reuses its texture";
}

TEST_F(SdlRenderer, FontsThatRenderNothingNewCloseWhileTheirTextsStillDraw) {
  Build(Canvas("ui", {Box("label", 0, 200, 400, 100, {{{"type", "Text"}, {"text", "Hola"}, {"fontSize", 80}}})}));
  Draw();
  EXPECT_EQ(frame().Renderer()->OpenFonts(), 1u);
  int ink = Inked(0, 0, kWidth, kHeight);
  EXPECT_GT(ink, 0);
  // Runs one frame more than kKeepFrames, so the font has gone unused for longer than it is kept.
  for (int i = 0; i <= engine::SdlTextRenderer::kKeepFrames; ++i) Draw();
  EXPECT_EQ(frame().Renderer()->OpenFonts(), 0u);
  EXPECT_EQ(Inked(0, 0, kWidth, kHeight), ink) << "the label still draws from its texture";
  rt.Find("ui/label")->GetComponent<engine::Text>()->SetText("Adiós");
  Draw();
  EXPECT_EQ(frame().Renderer()->OpenFonts(), 1u) << "opened again for a new text";
}

TEST_F(SdlRenderer, UnknownSpritesDrawAsPlainRectanglesAndAreReportedOnce) {
  LogCapture log;
  Build(Canvas("ui", {Box("odd", 0, 0, 100, 100, Sprite("no such sprite", {{"color", "#00FF00"}}))}));
  Draw();
  Draw();
  EXPECT_EQ(At(50, 50), kGreen);
  EXPECT_EQ(log.Count(LogLevel::Warning), 1);
}

TEST_F(SdlRenderer, FrameWritesAsPng) {
  Build(Canvas("ui", {Box("red", 0, 0, 400, 100, Plain("#FF0000"))}));
  Draw();
  // The process id keeps test runs going on side by side from writing to the same file.
  auto file = std::filesystem::temp_directory_path() / ("lumo-renderer-test-" + std::to_string(getpid()) + ".png");
  ASSERT_TRUE(frame().SavePng(file));
  std::ifstream in(file, std::ios::binary);
  auto decoded = engine::DecodePicture(std::string{std::istreambuf_iterator<char>(in), {}});
  // Removed before the checks, so a failed decode leaves no file behind.
  std::filesystem::remove(file);
  ASSERT_TRUE(decoded) << decoded.error;
  EXPECT_EQ(decoded.picture->width, kWidth);
  EXPECT_EQ(decoded.picture->height, kHeight);
  // Picture rows run from the top, so the bottom of the frame is the last row, at 4 bytes a pixel.
  const uint8_t* bottomLeft = &decoded.picture->rgba[(kHeight - 1) * kWidth * 4];
  // The extra parentheses keep the macro from splitting its arguments at the commas inside the
  // braces.
  EXPECT_EQ((Rgb{bottomLeft[0], bottomLeft[1], bottomLeft[2]}), kRed);
  EXPECT_EQ(decoded.picture->rgba[0], 0) << "the top row is the black background";

  EXPECT_FALSE(frame().SavePng("/no/such/folder/shot.png"));
}

}  // namespace
