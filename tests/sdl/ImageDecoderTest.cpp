/*
 * Feeds encoded bytes to the picture decoder and checks the pixels, or the error, that come back.
 * Most inputs are made on the spot: a surface is painted, saved through SDL or SDL_image to a
 * temporary file, read back as a string and sometimes cut or patched. WebP pictures and one
 * damaged PNG come from the fixtures folder. Good input must give tightly packed RGBA rows of the
 * right size; refused input must give no picture, and the tests count exactly one warning for it.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "engine/content/ImageDecoder.h"
#include "support/LogCapture.h"

using engine::DecodePicture;
using engine::LogLevel;
namespace fs = std::filesystem;

namespace {

struct Rgba {
  int r, g, b, a;
  friend bool operator==(const Rgba&, const Rgba&) = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Rgba;
// a failed comparison then prints the four channels.
void PrintTo(const Rgba& c, std::ostream* out) {
  *out << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

// Rows follow each other without padding, four bytes a pixel: in a picture 3 wide, pixel (2, 1)
// starts at byte (1 * 3 + 2) * 4 = 20. The caller must have checked the size, as nothing here
// tests the bounds.
Rgba PixelAt(const engine::Picture& picture, int x, int y) {
  const uint8_t* p = &picture.rgba[(static_cast<size_t>(y) * picture.width + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

struct SurfaceDeleter {
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// Every pixel differs: red follows the column, green the row, alpha falls to the right.
Rgba GradientAt(int x, int y) { return {40 + 100 * x, 30 + 150 * y, 90, 255 - 80 * x}; }

// RGBA32 means the bytes lie as R, G, B, A on any byte order, which lets the loop write them one
// by one. Rows are stepped by the pitch, since SDL may pad them beyond width * 4.
SurfacePtr Surface(int width, int height, Rgba (*colourAt)(int, int)) {
  SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      Rgba c = colourAt(x, y);
      uint8_t* p = static_cast<uint8_t*>(surface->pixels) + y * surface->pitch + x * 4;
      p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
    }
  }
  return surface;
}

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

enum class Format { Png, Jpeg, Bmp };

std::string Encode(const SurfacePtr& surface, Format format) {
  // One file per process and call: CTest runs these tests in parallel processes.
  static int calls = 0;
  fs::path file = fs::path(testing::TempDir()) /
                  ("lumo-decoder-picture-" + std::to_string(getpid()) + "-" + std::to_string(++calls));
  // All three savers return 0 on success. JPEG is saved at quality 95 to keep its losses small
  // enough for the colour check.
  int result = format == Format::Png    ? IMG_SavePNG(surface.get(), file.c_str())
               : format == Format::Jpeg ? IMG_SaveJPG(surface.get(), file.c_str(), 95)
                                        : SDL_SaveBMP(surface.get(), file.c_str());
  EXPECT_EQ(result, 0) << SDL_GetError();
  std::string bytes = ReadFile(file);
  fs::remove(file);
  return bytes;
}

std::string Png(int width, int height) {
  return Encode(Surface(width, height, [](int, int) { return Rgba{10, 20, 30, 255}; }), Format::Png);
}

// The CRC-32 that PNG chunks carry, worked out bit by bit. Subtracting the lowest bit from 0 gives
// a mask of all ones or all zeros, so the polynomial is mixed in only when that bit is set.
uint32_t Crc32(std::string_view bytes) {
  uint32_t crc = 0xFFFFFFFF;
  for (unsigned char c : bytes) {
    crc ^= c;
    for (int bit = 0; bit < 8; ++bit) crc = crc >> 1 ^ (0xEDB88320 & (0u - (crc & 1)));
  }
  return ~crc;
}

// The highest byte goes first: 64 is stored as 0, 0, 0, 64. The string must already reach at least
// four bytes past the given position.
void PutBigEndian(std::string& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (24 - 8 * i));
}

// A PNG whose header claims another size, with a correct checksum so that only the size is wrong.
std::string WithClaimedSize(std::string png, uint32_t width, uint32_t height) {
  // The signature takes 8 bytes, the chunk length 4 and the chunk type 4, which puts the width at
  // 16 and the height at 20.
  PutBigEndian(png, 16, width);
  PutBigEndian(png, 20, height);
  // The checksum covers the 4 bytes of the type and the 13 of the header data, that is 17 bytes
  // from 12 up to 29, where it is stored itself. It must be computed after both sizes are in
  // place.
  PutBigEndian(png, 29, Crc32(std::string_view(png).substr(12, 17)));
  return png;
}

// A failed ASSERT leaves only this helper, not the calling test; it still keeps the pixel reads
// below from touching a picture of another size.
void ExpectRedOverBlue(const engine::DecodedPicture& decoded) {
  ASSERT_TRUE(decoded) << decoded.error;
  ASSERT_EQ(decoded.picture->width, 1);
  ASSERT_EQ(decoded.picture->height, 2);
  EXPECT_EQ(PixelAt(*decoded.picture, 0, 0), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(PixelAt(*decoded.picture, 0, 1), (Rgba{0, 0, 255, 255}));
}

}  // namespace

TEST(DecodePicture, PngKeepsEveryPixelInPlaceWithStraightAlpha) {
  // This is as large as the gradient can get within a byte: column 2 gives red 240 and alpha 95,
  // while a column 3 would need red 340. The partly transparent columns would show it if colours
  // came back multiplied by alpha.
  auto decoded = DecodePicture(Encode(Surface(3, 2, GradientAt), Format::Png));
  ASSERT_TRUE(decoded) << decoded.error;
  EXPECT_TRUE(decoded.error.empty());
  ASSERT_EQ(decoded.picture->width, 3);
  ASSERT_EQ(decoded.picture->height, 2);
  ASSERT_EQ(decoded.picture->rgba.size(), 3u * 2 * 4);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) EXPECT_EQ(PixelAt(*decoded.picture, x, y), GradientAt(x, y)) << x << ", " << y;
  }
}

TEST(DecodePicture, JpegDecodesToItsSizeAndColour) {
  auto decoded = DecodePicture(Encode(Surface(16, 8, [](int, int) { return Rgba{200, 60, 30, 255}; }), Format::Jpeg));
  ASSERT_TRUE(decoded) << decoded.error;
  ASSERT_EQ(decoded.picture->width, 16);
  ASSERT_EQ(decoded.picture->height, 8);
  Rgba centre = PixelAt(*decoded.picture, 8, 4);
  // JPEG is lossy, so the colour may drift by a few steps. It stores no alpha, so the decoder has
  // to fill in full opacity.
  EXPECT_NEAR(centre.r, 200, 6);
  EXPECT_NEAR(centre.g, 60, 6);
  EXPECT_NEAR(centre.b, 30, 6);
  EXPECT_EQ(centre.a, 255);
}

TEST(DecodePicture, WebpLosslessPlainAndExtended) {
  for (const char* name : {"red-over-blue.webp", "red-over-blue-extended.webp"}) {
    SCOPED_TRACE(name);
    ExpectRedOverBlue(DecodePicture(ReadFile(fs::path(LUMO_TEST_FIXTURES) / "pictures" / name)));
  }
}

TEST(DecodePicture, SidesUpToTheBoundDecode) {
  // One side at the bound and the other at 1 keeps the picture to 16384 bytes. The first entry
  // names the pair type, which the bare braces of the second one take over.
  for (auto [width, height] : {std::pair{4096, 1}, {1, 4096}}) {
    auto decoded = DecodePicture(Png(width, height));
    ASSERT_TRUE(decoded) << decoded.error;
    EXPECT_EQ(decoded.picture->width, width);
    EXPECT_EQ(decoded.picture->height, height);
  }
}

TEST(DecodePicture, BadBytesGiveAnErrorAndOneWarning) {
  // The damaged cases are cut or patched from these two good files. Dropping the last 12 bytes of
  // the PNG removes exactly its end chunk, which has no data: 4 bytes of length, 4 of type and 4
  // of checksum.
  const std::string png = Png(64, 64);
  const std::string webp = ReadFile(fs::path(LUMO_TEST_FIXTURES) / "pictures" / "red-over-blue.webp");
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"text", "this is not a picture, only some text"},
      {"PNG signature alone", png.substr(0, 8)},
      {"PNG cut in half", png.substr(0, png.size() / 2)},
      {"PNG with a broken header checksum", WithClaimedSize(png, 64, 64).replace(29, 1, "?")},
      {"JPEG without a frame", "\xFF\xD8\xFF\xD9"},
      {"WebP header alone", webp.substr(0, 24)},
      {"WebP cut short", webp.substr(0, 30)},
      {"BMP", Encode(Surface(4, 4, GradientAt), Format::Bmp)},
      {"one pixel too wide", Png(4097, 1)},
      {"one pixel too tall", Png(1, 4097)},
      {"header claiming a huge picture", WithClaimedSize(png, 100000, 100000)},
      {"header claiming no width", WithClaimedSize(png, 0, 64)},
      {"PNG without its end chunk", png.substr(0, png.size() - 12)},
      {"a chunk claiming more than the file holds",
       ReadFile(fs::path(LUMO_TEST_FIXTURES) / "pictures" / "bkgd-past-the-end.png")},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    // A new capture for each case makes the count below belong to that case alone.
    LogCapture log;
    auto decoded = DecodePicture(bytes);
    EXPECT_FALSE(decoded);
    EXPECT_EQ(decoded.picture, nullptr);
    EXPECT_FALSE(decoded.error.empty());
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
  }
  LogCapture log;
  EXPECT_FALSE(DecodePicture(nullptr, size_t{0}));
  EXPECT_EQ(log.Count(LogLevel::Warning), 1);
}

namespace {

// The header check reads what a file claims to be; the decoder must not then look again and
// find another format in it. These start as a lossy WebP of 257 x 257 (no NUL byte before the
// text, as SDL_image's SVG sniffing needs) and go on as an SVG of the stated side.
std::string SvgPosingAsWebp(int side) {
  // The sides of a lossy WebP are stored low byte first, so the bytes 01 01 mean 1 + 256 = 257; a
  // side below 256 would bring in a zero byte.
  std::string bytes = "RIFF\x01\x01\x01\x01WEBPVP8 \x01\x01\x01\x01\x01\x01\x01\x9D\x01\x2A\x01\x01\x01\x01 ";
  bytes += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(side) + "\" height=\"" +
           std::to_string(side) + "\"><rect width=\"100%\" height=\"100%\" fill=\"red\"/></svg>";
  return bytes;
}

}  // namespace

TEST(DecodePicture, AnotherFormatBehindAPictureHeaderNeverReachesItsDecoder) {
  // One side lies below the 257 that the header claims and one above it, so the refusal cannot
  // hang on the SVG being larger or smaller.
  for (int side : {16, 300}) {
    SCOPED_TRACE(side);
    LogCapture log;
    auto decoded = DecodePicture(SvgPosingAsWebp(side));
    EXPECT_FALSE(decoded);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
  }
}
