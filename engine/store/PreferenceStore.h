#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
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
  // Opens the store in the file, creating its folder. A damaged file is moved aside and a fresh
  // store starts; a file that cannot be used at all gives an in-memory store. Both are logged.
  static std::unique_ptr<PreferenceStore> Open(const std::filesystem::path& file);
  static std::unique_ptr<PreferenceStore> InMemory();

  int GetInt(std::string_view key, int fallback = 0) const;
  float GetFloat(std::string_view key, float fallback = 0) const;
  std::string GetString(std::string_view key, std::string fallback = "") const;

  void SetInt(std::string_view key, int value);
  // A NaN is refused (with a warning): it cannot be stored, and it would poison any sum kept in
  // the key.
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string_view value);

  bool HasKey(std::string_view key) const;
  std::optional<PrefType> TypeOf(std::string_view key) const;
  // Every key, sorted.
  std::vector<std::string> Keys() const;

  void DeleteKey(std::string_view key);
  void DeleteAll();
  void Save();

  // False for an in-memory store, the fallback of Open() included.
  bool Persistent() const { return database_ != nullptr; }

 private:
  PreferenceStore(std::unique_ptr<PreferenceDatabase> database, PrefMap values);
  void Set(std::string_view key, PrefValue value);
  template <typename T>
  const T* Find(std::string_view key) const;

  std::unique_ptr<PreferenceDatabase> database_;
  PrefMap values_;
};

}  // namespace engine
