#include "engine/content/ImageDecoder.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>

#include "engine/core/Log.h"

namespace engine {
namespace {

// What a picture's first bytes say: its format, the decoder of that format alone, and its size.
// Read before decoding so that a small file claiming a huge picture never gets its pixels
// allocated. The decoder is called by name: SDL_image's own sniffing would look again and take
// anything it finds first (an SVG after a WebP header renders at whatever size it declares).
using Decoder = SDL_Surface* (*)(SDL_RWops*);
struct Header {
  const char* type;
  uint32_t width, height;
  Decoder decode;
};

uint32_t BigEndian(const uint8_t* p, int bytes) {
  uint32_t value = 0;
  for (int i = 0; i < bytes; ++i) value = value << 8 | p[i];
  return value;
}

uint32_t LittleEndian(const uint8_t* p, int bytes) {
  uint32_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = value << 8 | p[i];
  return value;
}

std::optional<Header> ReadPngHeader(const uint8_t* p, size_t size) {
  static constexpr uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (size < 24 || std::memcmp(p, kSignature, 8) != 0 || std::memcmp(p + 12, "IHDR", 4) != 0) return std::nullopt;
  return Header{"PNG", BigEndian(p + 16, 4), BigEndian(p + 20, 4), IMG_LoadPNG_RW};
}

// SDL_image's PNG reader ignores a short read, so a chunk that claims more bytes than the file
// holds has libpng read stale bytes as further chunks, for minutes. Every chunk must lie within
// the file, up to the closing IEND.
bool PngChunksInside(const uint8_t* p, size_t size) {
  size_t at = 8;
  while (size - at >= 12) {
    uint32_t length = BigEndian(p + at, 4);
    if (length > size - at - 12) return false;
    if (std::memcmp(p + at + 4, "IEND", 4) == 0) return true;
    at += 12 + size_t{length};
  }
  return false;
}

bool IsStartOfFrame(uint8_t marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Walks the marker segments up to the first start-of-frame, which holds the size.
std::optional<Header> ReadJpegHeader(const uint8_t* p, size_t size) {
  if (size < 4 || p[0] != 0xFF || p[1] != 0xD8) return std::nullopt;
  size_t at = 2;
  while (at + 4 <= size) {
    if (p[at] != 0xFF) return std::nullopt;
    uint8_t marker = p[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {  // markers without a length
      at += 2;
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA) return std::nullopt;  // image data before any frame
    uint32_t length = BigEndian(p + at + 2, 2);
    if (length < 2) return std::nullopt;
    if (IsStartOfFrame(marker)) {
      if (at + 9 > size) return std::nullopt;
      return Header{"JPG", BigEndian(p + at + 7, 2), BigEndian(p + at + 5, 2), IMG_LoadJPG_RW};
    }
    at += 2 + length;
  }
  return std::nullopt;
}

// A RIFF container whose first chunk is lossy (VP8), lossless (VP8L) or extended (VP8X).
std::optional<Header> ReadWebpHeader(const uint8_t* p, size_t size) {
  if (size < 30 || std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WEBP", 4) != 0) return std::nullopt;
  const uint8_t* chunk = p + 12;
  const uint8_t* data = p + 20;
  if (std::memcmp(chunk, "VP8 ", 4) == 0) {
    if (data[3] != 0x9D || data[4] != 0x01 || data[5] != 0x2A) return std::nullopt;
    return Header{"WEBP", LittleEndian(data + 6, 2) & 0x3FFF, LittleEndian(data + 8, 2) & 0x3FFF, IMG_LoadWEBP_RW};
  }
  if (std::memcmp(chunk, "VP8L", 4) == 0) {
    if (data[0] != 0x2F) return std::nullopt;
    uint32_t bits = LittleEndian(data + 1, 4);
    return Header{"WEBP", (bits & 0x3FFF) + 1, (bits >> 14 & 0x3FFF) + 1, IMG_LoadWEBP_RW};
  }
  if (std::memcmp(chunk, "VP8X", 4) == 0) {
    return Header{"WEBP", LittleEndian(data + 4, 3) + 1, LittleEndian(data + 7, 3) + 1, IMG_LoadWEBP_RW};
  }
  return std::nullopt;
}

std::optional<Header> ReadHeader(const uint8_t* p, size_t size) {
  if (auto png = ReadPngHeader(p, size)) return png;
  if (auto jpeg = ReadJpegHeader(p, size)) return jpeg;
  return ReadWebpHeader(p, size);
}

bool FitsBound(uint32_t width, uint32_t height, uint32_t maxSide) {
  return width >= 1 && height >= 1 && width <= maxSide && height <= maxSide;
}

void InitDecoders() {
  static std::once_flag once;
  std::call_once(once, [] {
    constexpr int kWanted = IMG_INIT_PNG | IMG_INIT_JPG | IMG_INIT_WEBP;
    if ((IMG_Init(kWanted) & kWanted) != kWanted) {
      Log::Warning(Log::Cat("picture: some decoders are missing: ", IMG_GetError()));
    }
  });
}

struct SurfaceDeleter {
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

DecodedPicture Fail(std::string error) {
  Log::Warning(Log::Cat("picture: ", error));
  return {nullptr, std::move(error)};
}

}  // namespace

DecodedPicture DecodePicture(const void* bytes, size_t size, int maxSide) {
  const uint32_t bound = static_cast<uint32_t>(std::clamp(maxSide, 1, kMaxPictureSide));
  const auto* p = static_cast<const uint8_t*>(bytes);
  auto header = p && size <= INT_MAX ? ReadHeader(p, size) : std::nullopt;
  if (!header) return Fail(Log::Cat("not a PNG, JPEG or WebP picture (", size, " bytes)"));
  if (header->decode == IMG_LoadPNG_RW && !PngChunksInside(p, size)) {
    return Fail(Log::Cat("PNG of ", size, " bytes has a chunk past its end or no end chunk"));
  }
  if (!FitsBound(header->width, header->height, bound)) {
    return Fail(Log::Cat(header->type, " of ", header->width, " x ", header->height, " pixels is outside 1 to ", bound,
                         " pixels a side"));
  }

  InitDecoders();
  SDL_RWops* source = SDL_RWFromConstMem(p, static_cast<int>(size));
  if (!source) return Fail(Log::Cat(header->type, " cannot be read: ", SDL_GetError()));
  SurfacePtr decoded(header->decode(source));
  SDL_RWclose(source);
  if (!decoded) return Fail(Log::Cat(header->type, " does not decode: ", IMG_GetError()));
  if (!FitsBound(decoded->w, decoded->h, bound)) {
    return Fail(Log::Cat(header->type, " decoded to ", decoded->w, " x ", decoded->h, " pixels"));
  }
  SurfacePtr rgba(SDL_ConvertSurfaceFormat(decoded.get(), SDL_PIXELFORMAT_RGBA32, 0));
  if (!rgba) return Fail(Log::Cat(header->type, " does not convert to RGBA: ", SDL_GetError()));

  auto picture = std::make_shared<Picture>();
  picture->width = rgba->w;
  picture->height = rgba->h;
  const size_t rowBytes = static_cast<size_t>(rgba->w) * 4;
  picture->rgba.resize(rowBytes * rgba->h);
  SDL_LockSurface(rgba.get());
  for (int y = 0; y < rgba->h; ++y) {
    std::memcpy(picture->rgba.data() + y * rowBytes, static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch,
                rowBytes);
  }
  SDL_UnlockSurface(rgba.get());
  return {std::move(picture), {}};
}

}  // namespace engine
