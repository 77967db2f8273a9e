#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/core/TaskType.h"

namespace game {

// One task of a task list. A daily task's conditions and coins are one number each; a main
// task's are its stage targets and rewards joined by "_" (10_50_100).
struct Task {
  int32_t id = 0;
  std::string desp;  // "X" stands for the target
  std::string conditions;
  std::string coins;
};

// What a task list file gave: the tasks that read well, in file order, and one line per
// problem, naming the file and the task.
struct TaskListRead {
  std::vector<Task> tasks;
  std::vector<std::string> errors;
};

class TaskList {
 public:
  TaskList() = delete;

  // The resources of the two families: "data/task_daily" and "data/task_main".
  static const char* ResourceOf(TaskType type);
  // Reads a JSON array of tasks. A task with a missing field, a target that is no positive
  // number, stages out of order or rewards that do not match them is left out with an error.
  static TaskListRead Parse(std::string_view text, std::string_view file, TaskType type);
  // Reads the resource from the game's data folder and logs every error.
  static TaskListRead Load(TaskType type);

  // The "_"-separated pieces of a stage list; "" gives one empty piece.
  static std::vector<std::string> Pieces(std::string_view text);
  // A whole decimal number that fits 32 bits, nothing else.
  static bool ToInt(std::string_view text, int32_t& out);
};

}  // namespace game
