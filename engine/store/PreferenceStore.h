#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/store/PrefValue.h"
#include "engine/store/PreferenceDatabase.h"

namespace engine {

// The player's key-value preferences: 32-bit ints, floats and texts (UTF-8). A key read with
// another type than the one it holds gives the fallback. A file-backed store writes through:
// every Set and Delete is committed before it returns, so a crash of the process loses nothing
// that returned; Save() also makes it survive a power loss. Reads come from a copy in memory,
// since this store is the file's only writer.
//
// Main thread only: nothing here is locked.
class PreferenceStore {
 public:
  // Why a store opened from a file keeps nothing: the file is never touched then.
  enum class Problem {
    None,
    Locked,      // another copy of the game has it open
    ReadOnly,    // it can be read but not written: its values are there, in memory only
    Full,        // the disk is full: as for ReadOnly, its values are there, in memory only
    Unreadable,  // it (or its folder) cannot be opened at all
  };

  // Opens the store in the file, creating its folder. A damaged file is moved aside and a fresh
  // store starts; a file that cannot be used at all gives an in-memory store (holding the file's
  // values where they can still be read) with Problem() saying why. All are logged.
  static std::unique_ptr<PreferenceStore> Open(const std::filesystem::path& file);
  static std::unique_ptr<PreferenceStore> InMemory();

  int GetInt(std::string_view key, int fallback = 0) const;
  float GetFloat(std::string_view key, float fallback = 0) const;
  std::string GetString(std::string_view key, std::string fallback = "") const;

  // Each set, delete and save returns whether the change is in the file (always true in
  // memory). A change the file refuses (a full disk) stays in memory and is kept back, with every
  // later one, until all of them can be stored together in one transaction: the file never holds
  // a later change without an earlier one. Each further change, and RetryUnsaved(), tries again.
  bool SetInt(std::string_view key, int value);
  // A NaN is refused (with a warning): it cannot be stored, and it would poison any sum kept in
  // the key.
  bool SetFloat(std::string_view key, float value);
  bool SetString(std::string_view key, std::string_view value);

  bool HasKey(std::string_view key) const;
  std::optional<PrefType> TypeOf(std::string_view key) const;
  // Every key, sorted.
  std::vector<std::string> Keys() const;

  bool DeleteKey(std::string_view key);
  bool DeleteAll();
  // Every change of the batch (a value, or nullopt to delete the key) as one transaction: the file
  // holds all of them or none, even when the process is killed midway. Kept back like any other
  // change when the file refuses it.
  bool Apply(const PreferenceDatabase::Batch& batch);
  bool Save();

  // Changes that belong together (coins and the key that marks them paid): while a group lives,
  // its changes are seen at once but wait; when the outermost group ends they are committed in
  // one transaction, so the file holds all of them or none. A change in a group returns true;
  // one the file then refuses is kept back like any other (Unsaved()).
  class Group {
   public:
    explicit Group(PreferenceStore& store) : store_(&store) { ++store.grouped_; }
    Group(Group&& other) noexcept : store_(std::exchange(other.store_, nullptr)) {}
    Group(const Group&) = delete;
    Group& operator=(const Group&) = delete;
    Group& operator=(Group&&) = delete;
    ~Group() {
      if (store_ && --store_->grouped_ == 0) store_->CommitGroup();
    }

   private:
    PreferenceStore* store_;
  };
  [[nodiscard]] Group Together() { return Group(*this); }

  // Changes in memory that the file does not hold yet.
  bool Unsaved() const { return !unsaved_.Empty(); }
  size_t UnsavedCount() const { return unsaved_.changes.size() + (unsaved_.deleteAll ? 1 : 0); }
  // Tries to store the kept-back changes; true when none is left.
  bool RetryUnsaved();

  // False for an in-memory store, the fallback of Open() included.
  bool Persistent() const { return database_ != nullptr; }
  Problem OpenProblem() const { return problem_; }
  const std::string& OpenError() const { return openError_; }

 private:
  PreferenceStore(std::unique_ptr<PreferenceDatabase> database, PrefMap values);
  static std::unique_ptr<PreferenceStore> Unusable(Problem problem, std::string error, PrefMap values = {});
  bool Set(std::string_view key, PrefValue value);
  // Stores one change, or keeps it back behind those already kept.
  bool Store(std::string_view key, std::optional<PrefValue> value);
  void CommitGroup();
  template <typename T>
  const T* Find(std::string_view key) const;

  std::unique_ptr<PreferenceDatabase> database_;
  PrefMap values_;
  PreferenceDatabase::Batch unsaved_;
  PreferenceDatabase::Batch group_;  // the changes of the open group
  int grouped_ = 0;                  // groups open
  Problem problem_ = Problem::None;
  std::string openError_;
};

}  // namespace engine
