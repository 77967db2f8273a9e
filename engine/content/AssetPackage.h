#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Bounds on a package, checked against what its directory declares before anything is inflated and
// again against the bytes actually inflated. The archive itself is bounded by the total. They are
// what a level needs with room to spare: a record of a few hundred bytes and four pictures of
// some tens of KB, so a small download can never inflate to more than a couple of MB.
inline constexpr size_t kMaxPackageEntries = 16;
inline constexpr uint64_t kMaxPackageEntryBytes = 512u << 10;
inline constexpr uint64_t kMaxPackageBytes = 4 * kMaxPackageEntryBytes + (64u << 10);
// A text entry (a level record) is read only up to this size.
inline constexpr uint64_t kMaxPackageTextBytes = 16u << 10;

class AssetPackage;
using AssetPackagePtr = std::shared_ptr<AssetPackage>;

// An opened package, or why there is none.
struct OpenedPackage {
  AssetPackagePtr package;
  std::string error;
  explicit operator bool() const { return package != nullptr; }
};

// One entry's contents, or why there are none.
template <typename Contents>
struct PackageEntry {
  Contents contents;
  std::string error;
  explicit operator bool() const { return error.empty(); }
};
using PackageText = PackageEntry<std::string>;
using PackageBytes = PackageEntry<std::vector<uint8_t>>;

// A zip archive of named entries, such as a level package: a JSON record `Data` and the pictures
// `1` to `4`. Opening inflates and verifies every entry (sizes, CRC), so a package that opens is
// whole and holds no reference to the bytes it came from. A bad package, or a read of an entry it
// lacks, is an error with one warning in the log. Use each package from one thread at a time.
class AssetPackage {
 public:
  // `name` is how log lines refer to the package.
  static OpenedPackage Open(std::span<const uint8_t> bytes, std::string name = "in memory");
  static OpenedPackage Open(const std::filesystem::path& file);

  // In archive order; empty once unloaded.
  std::vector<std::string> EntryNames() const;
  // An entry over kMaxPackageTextBytes is an error.
  PackageText ReadText(std::string_view entry) const;
  PackageBytes ReadBytes(std::string_view entry) const;

  // Releases every entry; later reads fail.
  void Unload();

 private:
  struct Entry {
    std::string name;
    std::vector<uint8_t> bytes;
  };

  AssetPackage(std::string name, std::vector<Entry> entries);
  static std::optional<std::vector<Entry>> ReadEntries(std::span<const uint8_t> bytes, std::string& error);
  const Entry* Find(std::string_view entry) const;
  std::string Missing(std::string_view entry) const;

  std::string name_;
  std::vector<Entry> entries_;
};

}  // namespace engine
