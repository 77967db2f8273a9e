/*
 * Answers preference reads from a map in memory and passes changes on to a PreferenceDatabase, if
 * there is one. A change updates values_ whether or not the file takes it, so reads see it at
 * once. Store adds a single change to group_ while grouped_ is above zero, and otherwise writes it
 * directly; what could not be stored waits in unsaved_. While something waits there, new changes
 * join it and the whole batch is retried, so that an older value never overwrites a newer one.
 * Without a database, changes stay in memory and count as stored.
 */
#include "engine/store/PreferenceStore.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/core/Log.h"

namespace engine {

std::unique_ptr<PreferenceStore> PreferenceStore::Open(const std::filesystem::path& file) {
  std::error_code error;
  // Made absolute so that there is a parent folder to create and, later, to sync, even for a bare
  // file name.
  std::filesystem::path path = std::filesystem::absolute(file, error);
  if (!error) std::filesystem::create_directories(path.parent_path(), error);
  if (error) {
    Log::Error(Log::Cat("preferences: cannot create the folder of ", file, " (", error.message(),
                        "); keeping preferences in memory only"));
    return Unusable(Problem::Unreadable, error.message());
  }

  auto opened = PreferenceDatabase::Open(path);
  // The failed open has already closed its connection, so the file can be renamed. The second open
  // is the last: if it fails too, the branch for a missing database below deals with it.
  if (opened.damaged) {
    std::filesystem::path aside = PreferenceDatabase::MoveAside(path);
    if (aside.empty()) {
      Log::Error(Log::Cat("preferences: ", path, " is damaged (", opened.error,
                          ") and cannot be moved aside; keeping preferences in memory only"));
      return Unusable(Problem::Unreadable, opened.error);
    }
    Log::Error(Log::Cat("preferences: ", path, " is damaged (", opened.error, "); kept it as ", aside,
                        " and started an empty store"));
    opened = PreferenceDatabase::Open(path);
  }
  if (!opened.database) {
    Log::Error(
        Log::Cat("preferences: cannot open ", path, " (", opened.error, "); keeping preferences in memory only"));
    if (opened.locked) return Unusable(Problem::Locked, opened.error);
    // A file that can still be read shows the player's progress, though nothing will be kept.
    std::string readError;
    if (std::filesystem::exists(path, error)) {
      if (auto values = PreferenceDatabase::ReadOnly(path, readError)) {
        Log::Warning(Log::Cat("preferences: read ", values->size(), " values of ", path, " that cannot be written"));
        return Unusable(opened.full ? Problem::Full : Problem::ReadOnly, opened.error, std::move(*values));
      }
    }
    return Unusable(opened.full ? Problem::Full : Problem::Unreadable, opened.error);
  }
  return std::unique_ptr<PreferenceStore>(new PreferenceStore(std::move(opened.database), std::move(opened.values)));
}

// A store without a database that remembers why: reads work on the given values, and changes are
// accepted but last only as long as the object.
std::unique_ptr<PreferenceStore> PreferenceStore::Unusable(Problem problem, std::string error, PrefMap values) {
  std::unique_ptr<PreferenceStore> store(new PreferenceStore(nullptr, std::move(values)));
  store->problem_ = problem;
  store->openError_ = std::move(error);
  return store;
}

std::unique_ptr<PreferenceStore> PreferenceStore::InMemory() {
  return std::unique_ptr<PreferenceStore>(new PreferenceStore(nullptr, {}));
}

PreferenceStore::PreferenceStore(std::unique_ptr<PreferenceDatabase> database, PrefMap values)
    : database_(std::move(database)), values_(std::move(values)) {}

// Null for a missing key and also for a value of another kind: nothing is converted, so GetInt on
// a stored float 2.0 returns the fallback.
template <typename T>
const T* PreferenceStore::Find(std::string_view key) const {
  auto it = values_.find(key);
  return it == values_.end() ? nullptr : std::get_if<T>(&it->second);
}

int PreferenceStore::GetInt(std::string_view key, int fallback) const {
  const int* value = Find<int>(key);
  return value ? *value : fallback;
}

float PreferenceStore::GetFloat(std::string_view key, float fallback) const {
  const float* value = Find<float>(key);
  return value ? *value : fallback;
}

std::string PreferenceStore::GetString(std::string_view key, std::string fallback) const {
  const std::string* value = Find<std::string>(key);
  return value ? *value : fallback;
}

bool PreferenceStore::SetInt(std::string_view key, int value) { return Set(key, value); }

bool PreferenceStore::SetFloat(std::string_view key, float value) {
  // SQLite turns NaN into NULL, which the value column does not accept. Kept back in unsaved_, it
  // would make every later retry of that batch fail.
  if (std::isnan(value)) {
    Log::Warning(Log::Cat("preferences: refused to store NaN under \"", key, "\""));
    return false;
  }
  return Set(key, value);
}

bool PreferenceStore::SetString(std::string_view key, std::string_view value) { return Set(key, std::string(value)); }

bool PreferenceStore::Set(std::string_view key, PrefValue value) {
  // Store gets a copy, as the value itself is moved into the map below. That happens even if Store
  // fails; the result only tells about the file.
  bool stored = Store(key, value);
  auto it = values_.find(key);
  if (it != values_.end()) {
    it->second = std::move(value);
  } else {
    values_.emplace(std::string(key), std::move(value));
  }
  return stored;
}

namespace {

// Keeps one entry per key, the latest. A deletion is an entry too, with nullopt, because the file
// may still hold the key.
void Put(PreferenceDatabase::Batch& batch, std::string_view key, std::optional<PrefValue> value) {
  auto it = batch.changes.find(key);
  if (it != batch.changes.end()) {
    it->second = std::move(value);
  } else {
    batch.changes.emplace(std::string(key), std::move(value));
  }
}

}  // namespace

bool PreferenceStore::Store(std::string_view key, std::optional<PrefValue> value) {
  if (!database_) return true;
  if (grouped_ > 0) {
    Put(group_, key, std::move(value));
    // Only gathered so far: the true does not mean that the file has it.
    return true;
  }
  // A direct write must not overtake changes kept back: with a = 1 waiting, writing a = 2 directly
  // would be undone when the retry stores 1.
  if (unsaved_.Empty()) {
    bool stored = value ? database_->Write(key, *value) : database_->Delete(key);
    if (stored) return true;
  }
  Put(unsaved_, key, std::move(value));
  return RetryUnsaved();
}

void PreferenceStore::CommitGroup() {
  PreferenceDatabase::Batch group = std::move(group_);
  // Moving leaves the deleteAll flag as it was, so the member is reset explicitly.
  group_ = {};
  if (!database_ || group.Empty()) return;
  if (unsaved_.Empty() && database_->Commit(group)) return;
  // Behind the changes kept back already, or kept back itself: stored with them, after them.
  if (group.deleteAll) {
    // The group wipes everything before its own changes, so whatever was waiting no longer matters
    // and is replaced.
    unsaved_ = std::move(group);
  } else {
    // A deleteAll already waiting stays set: {deleteAll, a = 1} joined by a = 2 and b = 3 becomes
    // {deleteAll, a = 2, b = 3}.
    for (auto& [key, value] : group.changes) Put(unsaved_, key, std::move(value));
  }
  RetryUnsaved();
}

bool PreferenceStore::RetryUnsaved() {
  if (!database_ || unsaved_.Empty()) return true;
  if (!database_->Commit(unsaved_)) return false;
  // Emptied only after the commit; on failure the batch stays whole for the next change or Save.
  unsaved_ = {};
  return true;
}

bool PreferenceStore::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

std::optional<PrefType> PreferenceStore::TypeOf(std::string_view key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return TypeOfValue(it->second);
}

std::vector<std::string> PreferenceStore::Keys() const {
  std::vector<std::string> keys;
  keys.reserve(values_.size());
  for (const auto& [key, value] : values_) keys.push_back(key);
  // The map has no order of its own; sorting makes the list the same each time.
  std::sort(keys.begin(), keys.end());
  return keys;
}

bool PreferenceStore::DeleteKey(std::string_view key) {
  auto it = values_.find(key);
  // A key gone from memory may still have its deletion waiting in unsaved_. Then the answer
  // depends on a retry; otherwise there is nothing to do.
  if (it == values_.end()) return !unsaved_.changes.contains(key) || RetryUnsaved();
  values_.erase(it);
  return Store(key, std::nullopt);
}

bool PreferenceStore::DeleteAll() {
  values_.clear();
  if (!database_) return true;
  if (grouped_ > 0) {
    // Drops what the group gathered before, since the wipe would remove it anyway. Changes
    // gathered later are added beside the flag and, as Commit wipes first, survive.
    group_ = {};
    group_.deleteAll = true;
    return true;
  }
  bool stored = unsaved_.Empty() && database_->DeleteAll();
  if (stored) return true;
  // The same for changes kept back: {a = 1, b = 2} becomes just {deleteAll}.
  unsaved_ = {};
  unsaved_.deleteAll = true;
  return RetryUnsaved();
}

bool PreferenceStore::Apply(const PreferenceDatabase::Batch& batch) {
  // Same order as in Commit, wipe first and then the changes, so that memory and file end up
  // alike.
  if (batch.deleteAll) values_.clear();
  for (const auto& [key, value] : batch.changes) {
    if (value) {
      values_.insert_or_assign(key, *value);
    } else if (auto it = values_.find(key); it != values_.end()) {
      values_.erase(it);
    }
  }
  if (!database_) return true;
  if (unsaved_.Empty() && database_->Commit(batch)) return true;
  // Behind the changes already kept back, so that they all reach the file in one transaction.
  if (batch.deleteAll) unsaved_ = {.deleteAll = true};
  for (const auto& [key, value] : batch.changes) unsaved_.changes.insert_or_assign(key, value);
  return RetryUnsaved();
}

bool PreferenceStore::Save() {
  if (!database_) return true;
  // Before the flush, so that what the retry commits is carried into the main file with the rest.
  bool stored = RetryUnsaved();
  database_->Flush();
  return stored;
}

}  // namespace engine
