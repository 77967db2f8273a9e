#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <filesystem>
#include <memory>
#include <shared_mutex>
#include <string>
#include <unordered_map>

namespace server {

// The bytes of one package file and their entity tag.
struct Package {
  std::string bytes;
  std::string etag;  // strong: a hash of the bytes, quoted
};

// The package files of one folder, read on their first request and then served from memory, up to
// a total size. Each lookup checks the file's identity, size and modification time, so a package
// rebuilt under the same name is read again. Thread-safe.
class PackageCache {
 public:
  PackageCache(const std::filesystem::path& dir, size_t maxBytes);

  // The package in the file `name` directly inside the folder. Null when there is no such regular
  // file (error stays empty) or when it cannot be read (error says why).
  std::shared_ptr<const Package> Get(const std::string& name, std::string& error);

  size_t CachedBytes() const;

 private:
  struct Entry {
    std::shared_ptr<const Package> package;
    struct stat file;
  };

  std::shared_ptr<const Package> Read(const std::filesystem::path& file, struct stat& info, std::string& error) const;
  void Keep(const std::string& name, std::shared_ptr<const Package> package, const struct stat& info);
  void Forget(const std::string& name);

  const std::filesystem::path dir_;
  const size_t maxBytes_;
  mutable std::shared_mutex mutex_;
  std::unordered_map<std::string, Entry> entries_;
  size_t cachedBytes_ = 0;
};

}  // namespace server
