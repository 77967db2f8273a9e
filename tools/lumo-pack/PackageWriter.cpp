/*
 * Builds a level's package in two steps: LevelData makes the JSON record, and WritePackage stores
 * it with the four pictures in a zip archive. The archive is built under a temporary name and
 * renamed at the end, so the final name never shows a half-written one.
 */
#include "tools/lumo-pack/PackageWriter.h"

#include <zip.h>

#include <nlohmann/json.hpp>
#include <system_error>

namespace pack {
namespace {

// 1 January 2022, 00:00, in MS-DOS form.
constexpr zip_uint16_t kDosDate = (2022 - 1980) << 9 | 1 << 5 | 1;
constexpr zip_uint16_t kDosTime = 0;

bool AddStored(zip_t* archive, const std::string& name, const std::string& bytes) {
  // The last 0 leaves the bytes with the caller: libzip neither copies nor frees them and reads
  // them in zip_close, so they must live until then.
  zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
  if (!source) return false;
  zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
  if (index < 0) {
    // A successful zip_file_add takes over the source; only after a failure is it still ours to
    // free.
    zip_source_free(source);
    return false;
  }
  return zip_set_file_compression(archive, index, ZIP_CM_STORE, 0) == 0 &&
         zip_file_set_dostime(archive, index, kDosTime, kDosDate, 0) == 0;
}

}  // namespace

std::string LevelData(const LevelEntry& level) {
  std::string imageid;
  for (const std::string& source : level.pictures) imageid += (imageid.empty() ? "" : ",") + source;
  nlohmann::ordered_json data;
  data["id"] = level.id;
  data["solution"] = level.solution;
  data["difficulty"] = level.difficulty;
  data["imageid"] = imageid;
  return data.dump();
}

bool WritePackage(const std::filesystem::path& file, const std::string& data,
                  const std::array<const std::string*, 4>& pictures, std::string& error) {
  const std::filesystem::path part = file.string() + ".part";
  int zipError = 0;
  zip_t* archive = zip_open(part.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &zipError);
  if (!archive) {
    zip_error_t details;
    zip_error_init_with_code(&details, zipError);
    error = part.string() + ": " + zip_error_strerror(&details);
    zip_error_fini(&details);
    return false;
  }
  bool added = AddStored(archive, "Data", data);
  for (size_t i = 0; added && i < pictures.size(); ++i) added = AddStored(archive, std::to_string(i + 1), *pictures[i]);
  // A failed zip_close leaves the archive open, so its error can still be read and it must be
  // discarded. A successful one has freed it.
  if (!added || zip_close(archive) != 0) {
    error = part.string() + ": " + zip_strerror(archive);
    zip_discard(archive);
    std::error_code ec;
    std::filesystem::remove(part, ec);
    return false;
  }
  std::error_code ec;
  std::filesystem::rename(part, file, ec);
  if (ec) error = file.string() + ": " + ec.message();
  return !ec;
}

}  // namespace pack
