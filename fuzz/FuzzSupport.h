#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/core/Log.h"

// What every target shares: the log stays quiet (a bad input logs a line, which is expected and
// would drown libFuzzer's own output).
inline void QuietLog() {
  static bool quiet = [] {
    engine::Log::SetStderr(false);
    return true;
  }();
  (void)quiet;
}

inline std::string_view AsText(const uint8_t* data, size_t size) { return {reinterpret_cast<const char*>(data), size}; }
