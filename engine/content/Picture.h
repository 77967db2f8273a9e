#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

// A decoded picture: straight (not premultiplied) RGBA, rows top to bottom.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
};
using PicturePtr = std::shared_ptr<const Picture>;

}  // namespace engine
