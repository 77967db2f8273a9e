/*
 * Reads a JSON value from one path and replaces it by way of a temporary file. Read hands out a
 * value only once it has parsed and passed the caller's check; any other file found there goes to
 * setAside, and the caller gets nullopt just as on a first run.
 */
#include "engine/platform/JsonStateFile.h"

#include <fstream>

#include "engine/core/FileRead.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

// A state file holds a few small fields.
constexpr size_t kMaxStateBytes = size_t{1} << 20;

// With state.json.damaged taken, n starts at 2 and the answer is state.json.damaged-2, so the
// rename does not overwrite an earlier damaged copy.
std::filesystem::path FreeAsideName(const std::filesystem::path& file) {
  std::filesystem::path aside = file.string() + ".damaged";
  for (int n = 2; std::filesystem::exists(aside); ++n) aside = file.string() + ".damaged-" + std::to_string(n);
  return aside;
}

}  // namespace

JsonStateFile::JsonStateFile(std::filesystem::path file, std::string logTag)
    : file_(std::move(file)), logTag_(std::move(logTag)) {}

std::optional<nlohmann::json> JsonStateFile::Read(const std::function<bool(const nlohmann::json&)>& whole) const {
  std::error_code error;
  if (!std::filesystem::exists(file_, error)) return std::nullopt;
  std::string unreadable;
  std::optional<std::string> text = ReadRegularFile(file_, kMaxStateBytes, unreadable);
  nlohmann::json state =
      text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json(nlohmann::json::value_t::discarded);
  // A failed read and a parse error both arrive here as a discarded value, so `whole` sees parsed
  // JSON only.
  if (!state.is_discarded() && whole(state)) return state;
  setAside();
  return std::nullopt;
}

void JsonStateFile::setAside() const {
  const auto aside = FreeAsideName(file_);
  std::error_code error;
  std::filesystem::rename(file_, aside, error);
  if (error)
    Log::Error(Log::Cat(logTag_, ": ", file_.string(), " is damaged and cannot be moved aside (", error.message(),
                        "); starting afresh"));
  else
    Log::Error(
        Log::Cat(logTag_, ": ", file_.string(), " is damaged; kept it as ", aside.string(), " and starting afresh"));
}

bool JsonStateFile::Write(const nlohmann::json& state) const {
  const auto temporary = file_.string() + ".tmp";
  std::error_code error;
  std::filesystem::create_directories(file_.parent_path(), error);
  if (!error) {
    std::ofstream out(temporary, std::ios::trunc);
    out << state.dump(1) << '\n';
    // The flush brings out buffered write errors, and a failed open, before the old file is
    // replaced.
    if (!out.flush()) error = std::make_error_code(std::errc::io_error);
  }
  if (!error) std::filesystem::rename(temporary, file_, error);
  if (!error) return true;
  Log::Error(Log::Cat(logTag_, ": cannot write ", file_.string(), " (", error.message(), ")"));
  return false;
}

}  // namespace engine
