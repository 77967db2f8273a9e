// A clue picture's bytes, straight to the decoder.
#include "engine/content/ImageDecoder.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QuietLog();
  constexpr int kSide = 1024;
  auto decoded = engine::DecodePicture(data, size, kSide);
  // A refusal is a normal outcome; only a decoded picture is checked.
  if (!decoded) return 0;
  const auto& picture = *decoded.picture;
  // Four bytes a pixel: a 2 by 3 picture must carry exactly 24 bytes of rgba.
  if (picture.width < 1 || picture.height < 1 || picture.width > kSide || picture.height > kSide ||
      picture.rgba.size() != size_t(picture.width) * picture.height * 4)
    __builtin_trap();
  return 0;
}
