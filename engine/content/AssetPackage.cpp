/*
 * Turns the bytes of a zip archive into a set of named entries held in memory, or into an error
 * text. Both ways of opening end in the same path: the file one reads the file whole and hands its
 * bytes to the other, which bounds the archive, its entry count and its declared sizes before
 * inflating the entries in archive order. The first failure abandons the whole package, so an
 * object exists only once all its entries are read. Later reads are served from those copies
 * without touching the archive, until unloading empties them.
 */
#include "engine/content/AssetPackage.h"

#include <zip.h>

#include <fstream>
#include <optional>
#include <system_error>
#include <utility>

#include "engine/core/Log.h"

namespace engine {
namespace {

struct ArchiveCloser {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ArchivePtr = std::unique_ptr<zip_t, ArchiveCloser>;

struct FileCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using ZipFilePtr = std::unique_ptr<zip_file_t, FileCloser>;

// Consumes the error: the text is copied out before zip_error_fini, since the string libzip
// returns belongs to the error object.
std::string ZipErrorText(zip_error_t& error) {
  std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  return text;
}

// The archive reads straight from `bytes`, which must outlive it.
ArchivePtr OpenArchive(std::span<const uint8_t> bytes, std::string& error) {
  zip_error_t zipError;
  zip_error_init(&zipError);
  // The 0 tells libzip not to free the buffer, which stays the caller's.
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &zipError);
  if (!source) {
    error = ZipErrorText(zipError);
    return nullptr;
  }
  ArchivePtr archive(zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &zipError));
  if (!archive) {
    // An open that fails leaves the source with the caller; after one that succeeds the archive
    // owns it, and discarding the archive releases it.
    zip_source_free(source);
    error = ZipErrorText(zipError);
    return nullptr;
  }
  zip_error_fini(&zipError);
  return archive;
}

// Inflates an entry of `size` declared bytes, reading one byte past them so that an entry longer
// than declared is caught rather than followed, and so that the CRC check at its end runs.
std::optional<std::vector<uint8_t>> Inflate(zip_t* archive, zip_uint64_t index, zip_uint64_t size, std::string& error) {
  ZipFilePtr file(zip_fopen_index(archive, index, 0));
  if (!file) {
    error = zip_strerror(archive);
    return std::nullopt;
  }
  std::vector<uint8_t> bytes(size);
  zip_uint64_t got = 0;
  while (got < size) {
    zip_int64_t read = zip_fread(file.get(), bytes.data() + got, size - got);
    if (read < 0) {
      error = zip_file_strerror(file.get());
      return std::nullopt;
    }
    // Zero means the entry ended early. Stopping here also keeps the loop from spinning, as got
    // would no longer grow.
    if (read == 0) {
      error = Log::Cat("inflates to ", got, " bytes, fewer than the ", size, " it declares");
      return std::nullopt;
    }
    got += read;
  }
  // For an entry declared as 0 bytes the loop above reads nothing, so this is its only read.
  uint8_t extra;
  zip_int64_t past = zip_fread(file.get(), &extra, 1);
  if (past < 0) {
    error = zip_file_strerror(file.get());
    return std::nullopt;
  }
  if (past > 0) {
    error = Log::Cat("inflates to more than the ", size, " bytes it declares");
    return std::nullopt;
  }
  return bytes;
}

}  // namespace

OpenedPackage AssetPackage::Open(std::span<const uint8_t> bytes, std::string name) {
  std::string error;
  auto entries = ReadEntries(bytes, error);
  if (!entries) {
    Log::Warning(Log::Cat("package ", name, ": ", error));
    return {nullptr, std::move(error)};
  }
  return {AssetPackagePtr(new AssetPackage(std::move(name), std::move(*entries))), {}};
}

// Packages are small: reading the file whole lets files and downloads share one path.
OpenedPackage AssetPackage::Open(const std::filesystem::path& file) {
  auto refuse = [&](std::string error) -> OpenedPackage {
    Log::Warning(Log::Cat("package ", file.string(), ": ", error));
    return {nullptr, std::move(error)};
  };
  // With an error_code a missing file becomes a refusal instead of an exception, and the size is
  // tested before a buffer of that size is allocated.
  std::error_code code;
  const uintmax_t size = std::filesystem::file_size(file, code);
  if (code) return refuse(Log::Cat("cannot be read: ", code.message()));
  if (size > kMaxPackageBytes) {
    return refuse(Log::Cat("file of ", size, " bytes is over the limit of ", kMaxPackageBytes));
  }

  std::vector<uint8_t> bytes(size);
  std::ifstream in(file, std::ios::binary);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
    return refuse("cannot be read whole");
  }
  return Open(bytes, file.string());
}

AssetPackage::AssetPackage(std::string name, std::vector<Entry> entries)
    : name_(std::move(name)), entries_(std::move(entries)) {}

std::optional<std::vector<AssetPackage::Entry>> AssetPackage::ReadEntries(std::span<const uint8_t> bytes,
                                                                          std::string& error) {
  if (bytes.empty()) {
    error = "no bytes";
    return std::nullopt;
  }
  if (bytes.size() > kMaxPackageBytes) {
    error = Log::Cat("archive of ", bytes.size(), " bytes is over the limit of ", kMaxPackageBytes);
    return std::nullopt;
  }
  ArchivePtr archive = OpenArchive(bytes, error);
  if (!archive) return std::nullopt;

  zip_int64_t count = zip_get_num_entries(archive.get(), 0);
  // Refusing an empty archive keeps entries_ filled from opening until Unload, which Missing
  // relies on to tell its two failures apart.
  if (count <= 0) {
    error = "holds no entries";
    return std::nullopt;
  }
  if (static_cast<zip_uint64_t>(count) > kMaxPackageEntries) {
    error = Log::Cat("holds ", count, " entries, over the limit of ", kMaxPackageEntries);
    return std::nullopt;
  }

  std::vector<zip_stat_t> stats(count);
  zip_uint64_t total = 0;
  for (zip_uint64_t i = 0; i < stats.size(); ++i) {
    zip_stat_t& stat = stats[i];
    constexpr zip_uint64_t kNeeded = ZIP_STAT_NAME | ZIP_STAT_SIZE;
    if (zip_stat_index(archive.get(), i, 0, &stat) != 0 || (stat.valid & kNeeded) != kNeeded) {
      error = Log::Cat("entry ", i, " has no name or size: ", zip_strerror(archive.get()));
      return std::nullopt;
    }
    // Checked before adding, so the sum cannot wrap: 16 entries of 512 KiB make at most 8 MiB.
    if (stat.size > kMaxPackageEntryBytes) {
      error = Log::Cat("entry \"", stat.name, "\" declares ", stat.size, " bytes, over the limit of ",
                       kMaxPackageEntryBytes);
      return std::nullopt;
    }
    total += stat.size;
  }
  // The limit is 4 * 512 + 64 = 2112 KiB: four entries of full size leave 64 KiB for the rest,
  // while five (2560 KiB) are refused though each passes alone.
  if (total > kMaxPackageBytes) {
    error = Log::Cat("entries declare ", total, " bytes in all, over the limit of ", kMaxPackageBytes);
    return std::nullopt;
  }

  std::vector<Entry> entries;
  entries.reserve(stats.size());
  for (zip_uint64_t i = 0; i < stats.size(); ++i) {
    auto inflated = Inflate(archive.get(), i, stats[i].size, error);
    if (!inflated) {
      error = Log::Cat("entry \"", stats[i].name, "\": ", error);
      return std::nullopt;
    }
    // The name in stats points into memory of the archive, so it is copied into the entry while
    // the archive is still open.
    entries.push_back({stats[i].name, std::move(*inflated)});
  }
  return entries;
}

std::vector<std::string> AssetPackage::EntryNames() const {
  std::vector<std::string> names;
  for (const Entry& entry : entries_) names.push_back(entry.name);
  return names;
}

PackageText AssetPackage::ReadText(std::string_view entry) const {
  const Entry* found = Find(entry);
  if (!found) return {{}, Missing(entry)};
  if (found->bytes.size() > kMaxPackageTextBytes) {
    std::string error = Log::Cat("text entry \"", entry, "\" of ", found->bytes.size(), " bytes is over the limit of ",
                                 kMaxPackageTextBytes);
    Log::Warning(Log::Cat("package ", name_, ": ", error));
    return {{}, std::move(error)};
  }
  // An entry of 0 bytes gives empty contents with an empty error, which counts as success.
  return {{found->bytes.begin(), found->bytes.end()}, {}};
}

PackageBytes AssetPackage::ReadBytes(std::string_view entry) const {
  const Entry* found = Find(entry);
  if (!found) return {{}, Missing(entry)};
  return {found->bytes, {}};
}

// Assigning a new vector gives the memory back, where clear() would keep the capacity. name_ stays
// for later log lines.
void AssetPackage::Unload() { entries_ = std::vector<Entry>(); }

// The first match in archive order wins when names repeat. The pointer is good only until Unload.
const AssetPackage::Entry* AssetPackage::Find(std::string_view entry) const {
  for (const Entry& candidate : entries_) {
    if (candidate.name == entry) return &candidate;
  }
  return nullptr;
}

std::string AssetPackage::Missing(std::string_view entry) const {
  // An opened package is never empty, so no entries means unloaded.
  std::string error = entries_.empty() ? "is unloaded" : Log::Cat("has no entry \"", entry, "\"");
  Log::Warning(Log::Cat("package ", name_, ": ", error));
  return error;
}

}  // namespace engine
