#pragma once

#include <cstdint>

namespace game {

// Daily tasks reset every day; main tasks are long-term, with stages.
enum class TaskType : int32_t { Daily = 0, Main = 1 };

}  // namespace game
