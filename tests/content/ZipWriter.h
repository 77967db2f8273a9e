#pragma once

#include <zip.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// Named entries, in the order they are written.
using ZipEntries = std::vector<std::pair<std::string, std::string>>;

// Writes the entries as a zip archive in memory, through libzip itself. Throws when libzip fails.
inline std::vector<uint8_t> WriteZip(const ZipEntries& entries, zip_int32_t method = ZIP_CM_DEFLATE) {
  auto check = [](bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("zip writer: ") + what + " failed");
  };
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, nullptr);
  check(buffer != nullptr, "zip_source_buffer_create");
  zip_source_keep(buffer);  // outlives the archive, so that the result can be read back
  zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, nullptr);
  check(archive != nullptr, "zip_open_from_source");
  for (const auto& [name, contents] : entries) {
    zip_source_t* data = zip_source_buffer(archive, contents.data(), contents.size(), 0);
    zip_int64_t index = data ? zip_file_add(archive, name.c_str(), data, ZIP_FL_ENC_UTF_8) : -1;
    check(index >= 0 && zip_set_file_compression(archive, index, method, 0) == 0, "zip_file_add");
  }
  check(zip_close(archive) == 0, "zip_close");

  std::vector<uint8_t> bytes;
  check(zip_source_open(buffer) == 0 && zip_source_seek(buffer, 0, SEEK_END) == 0, "zip_source_open");
  bytes.resize(zip_source_tell(buffer));
  check(zip_source_seek(buffer, 0, SEEK_SET) == 0 &&
            zip_source_read(buffer, bytes.data(), bytes.size()) == static_cast<zip_int64_t>(bytes.size()),
        "zip_source_read");
  zip_source_close(buffer);
  zip_source_free(buffer);
  return bytes;
}
