#pragma once

#include <cstdint>

namespace game {

// The kind of a slide-in banner.
enum class TipType : int32_t { Task = 0, Level = 1 };

}  // namespace game
