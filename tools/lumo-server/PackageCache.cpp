#include "tools/lumo-server/PackageCache.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace server {
namespace {

// FNV-1a of 64 bits: a tag of the content itself is the same on every server holding the same bytes.
std::string ContentTag(const std::string& bytes) {
  uint64_t hash = 14695981039346656037ull;
  for (unsigned char byte : bytes) hash = (hash ^ byte) * 1099511628211ull;
  char tag[19];
  std::snprintf(tag, sizeof tag, "\"%016llx\"", static_cast<unsigned long long>(hash));
  return tag;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// Absolute and without a trailing separator, so that it equals the parent path of its files.
std::filesystem::path Normalized(const std::filesystem::path& dir) {
  auto path = std::filesystem::absolute(dir).lexically_normal();
  return path.has_filename() ? path : path.parent_path();
}

std::string Describe(const std::filesystem::path& file, const char* reason) {
  return "cannot read " + file.string() + ": " + reason;
}

constexpr const char* kNotRegular = "not a regular file";

// Reads the whole file of fd into bytes; info becomes the file's status. Empty on success.
std::string ReadAll(int fd, struct stat& info, std::string& bytes) {
  if (::fstat(fd, &info) != 0) return std::strerror(errno);
  if (!S_ISREG(info.st_mode)) return kNotRegular;
  bytes.resize(static_cast<size_t>(info.st_size));
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n < 0) return std::strerror(errno);
    if (n == 0) return "the file shrank while it was read";
    done += static_cast<size_t>(n);
  }
  return {};
}

// Opens name inside the folder dir for reading. A symbolic link is followed only while it stays
// inside the folder (openat2's RESOLVE_BENEATH); where the kernel lacks openat2, not at all.
// Non-blocking, so that a FIFO named like a package cannot hold the server up.
int OpenBeneath(int dir, const std::string& name) {
  open_how how{};
  how.flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  int fd = static_cast<int>(::syscall(SYS_openat2, dir, name.c_str(), &how, sizeof how));
  if (fd >= 0 || errno != ENOSYS) return fd;
  return ::openat(dir, name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW);
}

// Whether a failure to open a package is the server's own (out of descriptors or memory, an I/O
// error) rather than the name leading nowhere (missing, a link out of the folder or in a loop).
bool IsServerFault(int error) {
  return error != ENOENT && error != ENOTDIR && error != ELOOP && error != EXDEV && error != ENXIO;
}

// A name directly inside the folder: no separator, and not "." or "..".
bool IsPlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

}  // namespace

PackageCache::PackageCache(const std::filesystem::path& dir, size_t maxBytes)
    : dir_(Normalized(dir)), maxBytes_(maxBytes) {
  // Held from the start, so that a server short of descriptors later can still look into it.
  std::string error;
  Folder(error);
}

PackageCache::~PackageCache() {
  if (dirFd_ >= 0) ::close(dirFd_);
  for (int fd : retiredFds_) ::close(fd);
}

// The folder as it is now: reopened when its path names another folder than the one held (the
// content is rebuilt aside and moved in whole).
int PackageCache::Folder(std::string& error) {
  struct stat now;
  if (::stat(dir_.c_str(), &now) != 0 || !S_ISDIR(now.st_mode)) return -1;  // no folder: nothing in it
  {
    std::shared_lock lock(mutex_);
    if (dirFd_ >= 0 && now.st_dev == dirInfo_.st_dev && now.st_ino == dirInfo_.st_ino) return dirFd_;
  }
  std::unique_lock lock(mutex_);
  if (dirFd_ >= 0 && now.st_dev == dirInfo_.st_dev && now.st_ino == dirInfo_.st_ino) return dirFd_;
  // The folder is there but cannot be opened (out of descriptors, no access): the server's fault,
  // which must not pass for a missing package that a CDN would keep as such.
  int fd = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    error = Describe(dir_, std::strerror(errno));
    return -1;
  }
  struct stat opened;
  if (::fstat(fd, &opened) != 0) {
    error = Describe(dir_, std::strerror(errno));
    ::close(fd);
    return -1;
  }
  // The descriptor being replaced may be in use by another lookup right now: kept open until the
  // cache goes, one per folder swap.
  if (dirFd_ >= 0) retiredFds_.push_back(dirFd_);
  dirFd_ = fd;
  dirInfo_ = opened;
  entries_.clear();
  cachedBytes_ = 0;
  return dirFd_;
}

std::shared_ptr<const Package> PackageCache::Get(const std::string& name, std::string& error) {
  error.clear();
  if (!IsPlainName(name)) return nullptr;
  int dir = Folder(error);
  if (dir < 0) return nullptr;
  // The entry itself first: a regular file is checked against the cache without opening it.
  struct stat info;
  if (::fstatat(dir, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
      !(S_ISREG(info.st_mode) || S_ISLNK(info.st_mode))) {
    Forget(name);
    return nullptr;
  }
  int fd = -1;
  if (S_ISLNK(info.st_mode)) {
    fd = OpenBeneath(dir, name);
    if (fd < 0 && IsServerFault(errno)) error = Describe(dir_ / name, std::strerror(errno));
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
      if (fd >= 0) ::close(fd);
      Forget(name);
      return nullptr;
    }
  }
  {
    std::shared_lock lock(mutex_);
    auto entry = entries_.find(name);
    if (entry != entries_.end() && SameFile(entry->second.file, info)) {
      if (fd >= 0) ::close(fd);
      return entry->second.package;
    }
  }
  if (fd < 0) fd = OpenBeneath(dir, name);
  if (fd < 0) {
    if (IsServerFault(errno)) error = Describe(dir_ / name, std::strerror(errno));
    Forget(name);
    return nullptr;
  }
  auto package = Read(fd, dir_ / name, info, error);
  ::close(fd);
  if (package) Keep(name, package, info);
  return package;
}

size_t PackageCache::CachedBytes() const {
  std::shared_lock lock(mutex_);
  return cachedBytes_;
}

std::shared_ptr<const Package> PackageCache::Read(int fd, const std::filesystem::path& file, struct stat& info,
                                                  std::string& error) const {
  auto package = std::make_shared<Package>();
  std::string failure = ReadAll(fd, info, package->bytes);
  if (failure == kNotRegular) return nullptr;  // replaced since the lookup by something else
  if (!failure.empty()) {
    error = Describe(file, failure.c_str());
    return nullptr;
  }
  package->etag = ContentTag(package->bytes);
  return package;
}

void PackageCache::Keep(const std::string& name, std::shared_ptr<const Package> package, const struct stat& info) {
  size_t size = package->bytes.size();
  std::unique_lock lock(mutex_);
  if (auto old = entries_.find(name); old != entries_.end()) {
    cachedBytes_ -= old->second.package->bytes.size();
    entries_.erase(old);
  }
  if (size > maxBytes_) return;  // served from the file each time
  // The budget holds thousands of packages; past it, entries make room in no particular order.
  while (cachedBytes_ + size > maxBytes_) {
    cachedBytes_ -= entries_.begin()->second.package->bytes.size();
    entries_.erase(entries_.begin());
  }
  cachedBytes_ += size;
  entries_.emplace(name, Entry{std::move(package), info});
}

void PackageCache::Forget(const std::string& name) {
  {
    std::shared_lock lock(mutex_);
    if (!entries_.contains(name)) return;
  }
  std::unique_lock lock(mutex_);
  if (auto entry = entries_.find(name); entry != entries_.end()) {
    cachedBytes_ -= entry->second.package->bytes.size();
    entries_.erase(entry);
  }
}

}  // namespace server
