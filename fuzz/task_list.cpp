// Task lists as the game reads them: raw bytes as either family's list. Whatever the bytes,
// reading ends with the tasks that read and errors, and every task kept is one the rows can
// count, sort and pay without a further check.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "game/tasks/Task.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  for (game::TaskType type : {game::TaskType::Daily, game::TaskType::Main}) {
    auto read = game::TaskList::Parse(text, game::TaskList::ResourceOf(type), type);
    for (const auto& task : read.tasks) {
      auto targets = game::TaskList::Pieces(task.conditions);
      auto rewards = game::TaskList::Pieces(task.coins);
      if (targets.empty() || targets.size() != rewards.size()) std::abort();
      int32_t last = 0;
      for (const auto& piece : targets) {
        int32_t target = 0;
        if (!game::TaskList::ToInt(piece, target) || target <= last) std::abort();
        last = target;
      }
      if (type == game::TaskType::Daily && targets.size() != 1) std::abort();
    }
  }
  return 0;
}
