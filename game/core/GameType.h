#pragma once

#include <cstdint>
#include <string_view>

namespace game {

// The mode of a level.
enum class GameType : int32_t { Daily = 0, Main = 1 };

// The mode as analytics parameters write it.
constexpr std::string_view GameTypeName(GameType type) { return type == GameType::Daily ? "daily" : "main"; }

}  // namespace game
