#include "engine/store/PreferenceStore.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace engine {

std::unique_ptr<PreferenceStore> PreferenceStore::Open(const std::filesystem::path& file) {
  std::error_code error;
  std::filesystem::path path = std::filesystem::absolute(file, error);
  if (!error) std::filesystem::create_directories(path.parent_path(), error);
  if (error) {
    Log::Error(Log::Cat("preferences: cannot create the folder of ", file, " (", error.message(),
                        "); keeping preferences in memory only"));
    return InMemory();
  }

  auto opened = PreferenceDatabase::Open(path);
  if (opened.damaged) {
    std::filesystem::path aside = PreferenceDatabase::MoveAside(path);
    if (aside.empty()) {
      Log::Error(Log::Cat("preferences: ", path, " is damaged (", opened.error,
                          ") and cannot be moved aside; keeping preferences in memory only"));
      return InMemory();
    }
    Log::Error(Log::Cat("preferences: ", path, " is damaged (", opened.error, "); kept it as ", aside,
                        " and started an empty store"));
    opened = PreferenceDatabase::Open(path);
  }
  if (!opened.database) {
    Log::Error(
        Log::Cat("preferences: cannot open ", path, " (", opened.error, "); keeping preferences in memory only"));
    return InMemory();
  }
  return std::unique_ptr<PreferenceStore>(new PreferenceStore(std::move(opened.database), std::move(opened.values)));
}

std::unique_ptr<PreferenceStore> PreferenceStore::InMemory() {
  return std::unique_ptr<PreferenceStore>(new PreferenceStore(nullptr, {}));
}

PreferenceStore::PreferenceStore(std::unique_ptr<PreferenceDatabase> database, PrefMap values)
    : database_(std::move(database)), values_(std::move(values)) {}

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

void PreferenceStore::SetInt(std::string_view key, int value) { Set(key, value); }

void PreferenceStore::SetFloat(std::string_view key, float value) {
  if (std::isnan(value)) {
    Log::Warning(Log::Cat("preferences: refused to store NaN under \"", key, "\""));
    return;
  }
  Set(key, value);
}

void PreferenceStore::SetString(std::string_view key, std::string_view value) { Set(key, std::string(value)); }

void PreferenceStore::Set(std::string_view key, PrefValue value) {
  if (database_) database_->Write(key, value);
  auto it = values_.find(key);
  if (it != values_.end()) {
    it->second = std::move(value);
  } else {
    values_.emplace(std::string(key), std::move(value));
  }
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
  std::sort(keys.begin(), keys.end());
  return keys;
}

void PreferenceStore::DeleteKey(std::string_view key) {
  auto it = values_.find(key);
  if (it == values_.end()) return;
  if (database_) database_->Delete(key);
  values_.erase(it);
}

void PreferenceStore::DeleteAll() {
  if (database_) database_->DeleteAll();
  values_.clear();
}

void PreferenceStore::Save() {
  if (database_) database_->Flush();
}

}  // namespace engine
