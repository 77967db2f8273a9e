#pragma once

#include <sys/stat.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "tools/lumo-server/HttpServer.h"

namespace server {

// One package file, open, with its entity tag.
struct Package {
  std::shared_ptr<const OpenFile> file;
  std::string etag;  // strong: a hash of the bytes, quoted
};

// The package files of one folder. Their bytes stay in the files (the kernel's page cache holds
// what is read often); only each file's tag is kept, computed on its first request and again
// whenever the file's identity, size or modification time changes, so a package rebuilt under the
// same name is tagged afresh. A folder moved in whole to the folder's path is served at once when
// the one before was removed, else within a second. Thread-safe.
class PackageCache {
 public:
  explicit PackageCache(const std::filesystem::path& dir);
  ~PackageCache();
  PackageCache(const PackageCache&) = delete;
  PackageCache& operator=(const PackageCache&) = delete;

  // The package in the file `name` directly inside the folder. None when there is no such regular
  // file (error stays empty) or when it cannot be read (error says why). A symbolic link counts
  // only when it leads to a regular file inside the folder.
  std::optional<Package> Get(const std::string& name, std::string& error);

  size_t TaggedFiles() const;

 private:
  // What tells one version of a file from another.
  struct Version {
    dev_t device;
    ino_t inode;
    off_t size;
    timespec modified;
    bool operator==(const Version& other) const;
  };
  struct Entry {
    Version version;
    std::string etag;
  };

  int Folder(std::string& error, bool force = false);
  // Whether the folder held was removed (its path may name another by now).
  bool FolderRemoved() const;
  void Keep(const std::string& name, const Version& version, const std::string& etag);
  void Forget(const std::string& name);

  const std::filesystem::path dir_;
  mutable std::shared_mutex mutex_;
  std::unordered_map<std::string, Entry> entries_;
  // Read without the lock: a descriptor replaced stays open (retiredFds_) until the cache goes.
  std::atomic<int> dirFd_ = -1;
  std::atomic<int64_t> checkedAt_{INT64_MIN / 2};  // when the path last named the folder held, in steady nanoseconds
  struct stat dirInfo_ {};
  std::vector<int> retiredFds_;
};

}  // namespace server
