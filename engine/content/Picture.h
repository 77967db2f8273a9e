#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

// A decoded picture: straight (not premultiplied) RGBA, rows top to bottom.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  // The file it was decoded from, where its owner keeps it: a renderer that has let the pixels go
  // can decode it again.
  std::shared_ptr<const std::vector<uint8_t>> encoded;
};
using PicturePtr = std::shared_ptr<const Picture>;

}  // namespace engine
