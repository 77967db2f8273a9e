/*
 * Gives the store tests their surroundings. A log sink sorts errors and warnings into two lists
 * that tests count, and helpers name the database path, list what lies beside it and read or write
 * raw bytes. The folder starts empty, so the first store opened at File() has to create its
 * database.
 */
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/store/PreferenceStore.h"

// A fresh folder for each test, and the log lines written while it runs.
class PreferenceStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "lumo-prefs-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs a writable buffer, and folder can
    // take the name only afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    sink = engine::Log::AddSink([this](engine::LogLevel level, std::string_view text) {
      if (level == engine::LogLevel::Error) errors.emplace_back(text);
      if (level == engine::LogLevel::Warning) warnings.emplace_back(text);
    });
  }
  void TearDown() override {
    // The sink captures this and writes into the lists, so it must be gone before the fixture is
    // destroyed.
    engine::Log::RemoveSink(sink);
    std::filesystem::remove_all(folder);
  }

  std::filesystem::path File() const { return folder / "prefs.db"; }

  // Names in the folder that start with prefix, sorted.
  std::vector<std::string> Names(const std::string& prefix) const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      std::string name = entry.path().filename().string();
      if (name.starts_with(prefix)) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  static std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  static void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
  }

  std::filesystem::path folder;
  std::vector<std::string> errors, warnings;
  int sink = 0;
};
