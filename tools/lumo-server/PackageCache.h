#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <filesystem>
#include <memory>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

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
  ~PackageCache();
  PackageCache(const PackageCache&) = delete;
  PackageCache& operator=(const PackageCache&) = delete;

  // The package in the file `name` directly inside the folder. Null when there is no such regular
  // file (error stays empty) or when it cannot be read (error says why). A symbolic link counts
  // only when it leads to a regular file inside the folder.
  std::shared_ptr<const Package> Get(const std::string& name, std::string& error);

  size_t CachedBytes() const;

 private:
  struct Entry {
    std::shared_ptr<const Package> package;
    struct stat file;
  };

  int Folder(std::string& error);
  std::shared_ptr<const Package> Read(int fd, const std::filesystem::path& file, struct stat& info,
                                      std::string& error) const;
  void Keep(const std::string& name, std::shared_ptr<const Package> package, const struct stat& info);
  void Forget(const std::string& name);

  const std::filesystem::path dir_;
  const size_t maxBytes_;
  mutable std::shared_mutex mutex_;
  std::unordered_map<std::string, Entry> entries_;
  size_t cachedBytes_ = 0;
  int dirFd_ = -1;
  struct stat dirInfo_ {};
  std::vector<int> retiredFds_;
};

}  // namespace server
