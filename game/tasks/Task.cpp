/*
 * Reads the task lists from JSON and lets through only tasks whose numbers the rows can work with.
 * Load finds and reads the file, Parse walks the array, and CheckNumbers tests targets and
 * rewards; a bad task is left out with an error while the rest are still read. Pieces and ToInt
 * are shared with the rows, so a stage list is split the same way when it is checked and when it
 * is used.
 */
#include "game/tasks/Task.h"

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/core/FileRead.h"
#include "engine/core/Log.h"
#include "engine/core/ParseWhole.h"
#include "engine/scene/Runtime.h"

namespace game {
namespace {

// A task list is a few KB.
constexpr size_t kMaxTaskListBytes = size_t{1} << 20;

using nlohmann::json;

// Builds lines such as: data/task_main: task 7: no text "coins".
std::string Describe(std::string_view file, const std::string& task, const std::string& problem) {
  return std::string(file) + ": " + task + ": " + problem;
}

// A text field, or a whole number written without quotes: both read as the same text.
bool ReadText(const json& item, const char* key, std::string& out) {
  // A target written as 50 becomes "50", the same as the quoted form. A fraction such as 50.0, a
  // bool or null counts as missing.
  auto it = item.find(key);
  if (it == item.end()) return false;
  if (it->is_string()) {
    out = it->get<std::string>();
    return true;
  }
  if (it->is_number_integer()) {
    out = it->dump();
    return true;
  }
  return false;
}

bool ReadId(const json& v, int32_t& out) {
  // Unsigned values are tested first, because one above the signed 64-bit range would turn
  // negative if read as int64_t and could then pass the range check.
  if (v.is_number_unsigned()) {
    auto u = v.get<uint64_t>();
    if (u > uint64_t{INT32_MAX}) return false;
    out = static_cast<int32_t>(u);
    return true;
  }
  if (!v.is_number_integer()) return false;
  auto s = v.get<int64_t>();
  if (s < INT32_MIN || s > INT32_MAX) return false;
  out = static_cast<int32_t>(s);
  return true;
}

// Checks the targets and rewards of a task; the empty text when they are sound.
std::string CheckNumbers(const Task& task, TaskType type) {
  auto targets = TaskList::Pieces(task.conditions);
  auto rewards = TaskList::Pieces(task.coins);
  if (type == TaskType::Daily && (targets.size() != 1 || rewards.size() != 1))
    return "a daily task has one target and one reward";
  if (rewards.size() != targets.size())
    return "\"" + task.coins + "\" does not give one reward for each stage of \"" + task.conditions + "\"";
  // Starting at 0 and requiring each target to exceed the last accepts 10_50_100 and rejects 10_10
  // or 50_10. TaskController::getCurrState relies on this order when it searches from the highest
  // stage down.
  int32_t last = 0;
  for (const auto& piece : targets) {
    int32_t target = 0;
    if (!TaskList::ToInt(piece, target) || target <= 0)
      return "the targets \"" + task.conditions + "\" are not a list of positive numbers";
    if (target <= last) return "the targets \"" + task.conditions + "\" do not ascend";
    last = target;
  }
  for (const auto& piece : rewards) {
    int32_t reward = 0;
    if (!TaskList::ToInt(piece, reward) || reward < 0)
      return "the rewards \"" + task.coins + "\" are not a list of numbers";
  }
  return {};
}

}  // namespace

const char* TaskList::ResourceOf(TaskType type) {
  return type == TaskType::Daily ? "data/task_daily" : "data/task_main";
}

std::vector<std::string> TaskList::Pieces(std::string_view text) {
  std::vector<std::string> pieces;
  size_t start = 0;
  while (true) {
    // For "10_50" the first turn takes "10" and moves start to 3; the second finds no further
    // separator, takes "50" and returns. The result has at least one piece.
    size_t end = text.find('_', start);
    pieces.emplace_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return pieces;
    start = end + 1;
  }
}

bool TaskList::ToInt(std::string_view text, int32_t& out) {
  std::optional<int32_t> value = engine::ParseWhole<int32_t>(text);
  // On failure out keeps its old value, so callers set a fallback before the call.
  if (value) out = *value;
  return value.has_value();
}

TaskListRead TaskList::Parse(std::string_view text, std::string_view file, TaskType type) {
  TaskListRead read;
  // The last argument turns exceptions off: malformed text comes back as a discarded value, which
  // is tested next.
  json list = json::parse(text.begin(), text.end(), nullptr, false);
  if (list.is_discarded() || !list.is_array()) {
    read.errors.push_back(std::string(file) + ": not a JSON array of tasks");
    return read;
  }
  std::set<int32_t> seen;
  for (size_t i = 0; i < list.size(); ++i) {
    const json& item = list[i];
    // Until the id is known, errors name the task by its position, counted from 1.
    std::string name = "task " + std::to_string(i + 1) + " of the list";
    if (!item.is_object()) {
      read.errors.push_back(Describe(file, name, "not a JSON object"));
      continue;
    }
    Task task;
    auto id = item.find("id");
    if (id == item.end() || !ReadId(*id, task.id)) {
      read.errors.push_back(Describe(file, name, "no \"id\" that is a whole 32-bit number"));
      continue;
    }
    name = "task " + std::to_string(task.id);
    // The id is recorded before the other fields are checked, so it stays taken even if this task
    // is rejected further down.
    if (!seen.insert(task.id).second) {
      read.errors.push_back(Describe(file, name, "the id is taken by an earlier task"));
      continue;
    }
    bool complete = true;
    for (auto [key, field] : {std::pair{"desp", &task.desp}, {"conditions", &task.conditions}, {"coins", &task.coins}})
      if (!ReadText(item, key, *field)) {
        read.errors.push_back(Describe(file, name, std::string("no text \"") + key + "\""));
        complete = false;
        // Only the first missing field is reported. The flag carries the result out, since a
        // continue here would apply to the inner loop.
        break;
      }
    if (!complete) continue;
    if (std::string problem = CheckNumbers(task, type); !problem.empty()) {
      read.errors.push_back(Describe(file, name, problem));
      continue;
    }
    read.tasks.push_back(std::move(task));
  }
  return read;
}

TaskListRead TaskList::Load(TaskType type) {
  std::string resource = ResourceOf(type);
  // For daily tasks this is game/data/task_daily.json under the resource root.
  std::filesystem::path path = engine::Runtime::Get().ResourceRoot() / "game" / (resource + ".json");
  TaskListRead read;
  std::string error;
  std::optional<std::string> text = engine::ReadRegularFile(path, kMaxTaskListBytes, error);
  if (!text) {
    // An unreadable file gives an empty task list and one error, so the caller needs no separate
    // failure path.
    read.errors.push_back(resource + ": cannot be read from " + error);
  } else {
    read = Parse(*text, resource, type);
  }
  for (const auto& error : read.errors) engine::Log::Error("task list " + error);
  return read;
}

}  // namespace game
