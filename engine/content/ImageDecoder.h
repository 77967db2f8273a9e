#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/content/Picture.h"

namespace engine {

// Pictures wider or taller than this are refused before they are decoded.
inline constexpr int kMaxPictureSide = 4096;

// A decoded picture, or why there is none.
struct DecodedPicture {
  PicturePtr picture;
  std::string error;
  explicit operator bool() const { return picture != nullptr; }
};

// Decodes PNG, JPEG or WebP bytes into a picture of 1 to maxSide (at most kMaxPictureSide)
// pixels a side, each format by its own decoder once its header has given a size within the
// bound. Bytes that are not such a picture give an error and a warning in the log. Any thread;
// no display.
DecodedPicture DecodePicture(const void* bytes, size_t size, int maxSide = kMaxPictureSide);
inline DecodedPicture DecodePicture(std::span<const uint8_t> bytes, int maxSide = kMaxPictureSide) {
  return DecodePicture(bytes.data(), bytes.size(), maxSide);
}
inline DecodedPicture DecodePicture(std::string_view bytes, int maxSide = kMaxPictureSide) {
  return DecodePicture(bytes.data(), bytes.size(), maxSide);
}

}  // namespace engine
