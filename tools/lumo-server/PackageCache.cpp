#include "tools/lumo-server/PackageCache.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <string_view>

namespace server {
namespace {

// How long a folder found at the path is taken to be still there without looking it up again.
constexpr int64_t kFolderRecheckNanos = 1'000'000'000;

int64_t SteadyNanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// FNV-1a of 64 bits over the file's bytes: a tag of the content itself is the same on every server
// holding the same bytes. Empty on success, else why the file could not be read.
std::string ContentTag(int fd, uint64_t size, std::string& tag) {
  uint64_t hash = 14695981039346656037ull;
  unsigned char chunk[64 * 1024];
  for (uint64_t done = 0; done < size;) {
    ssize_t n = ::pread(fd, chunk, static_cast<size_t>(std::min<uint64_t>(sizeof chunk, size - done)),
                        static_cast<off_t>(done));
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n < 0) return std::strerror(errno);
    if (n == 0) return "the file shrank while it was read";
    for (ssize_t i = 0; i < n; ++i) hash = (hash ^ chunk[i]) * 1099511628211ull;
    done += static_cast<uint64_t>(n);
  }
  char text[19];
  std::snprintf(text, sizeof text, "\"%016llx\"", static_cast<unsigned long long>(hash));
  tag = text;
  return {};
}

// Absolute and without a trailing separator, so that it equals the parent path of its files.
std::filesystem::path Normalized(const std::filesystem::path& dir) {
  auto path = std::filesystem::absolute(dir).lexically_normal();
  return path.has_filename() ? path : path.parent_path();
}

std::string Describe(const std::filesystem::path& file, const char* reason) {
  return "cannot read " + file.string() + ": " + reason;
}

int OpenResolvedBeneath(int dir, const std::string& path) {
  open_how how{};
  how.flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  return static_cast<int>(::syscall(SYS_openat2, dir, path.c_str(), &how, sizeof how));
}

// The path inside the folder that an absolute link target names, by the folder's own path or by
// its real one; nothing when it names a place outside.
std::optional<std::string> InsideFolder(const std::filesystem::path& folder, std::string_view target) {
  std::error_code failed;
  for (const std::filesystem::path& root : {folder, std::filesystem::canonical(folder, failed)}) {
    std::string prefix = root.string() + '/';
    if (root.empty() || !target.starts_with(prefix) || target.size() == prefix.size()) continue;
    return std::string(target.substr(prefix.size()));
  }
  return std::nullopt;
}

// Opens name inside the folder (dir, at path folder) for reading. A symbolic link is followed only
// while it stays inside the folder: the kernel resolves relative ones beneath it (openat2's
// RESOLVE_BENEATH, which refuses any absolute link), and a link directly in the folder whose
// absolute target names a place inside it is taken as that path, resolved beneath it again. Where
// the kernel lacks openat2, no link is followed. Non-blocking, so that a FIFO named like a package
// cannot hold the server up.
int OpenBeneath(int dir, const std::filesystem::path& folder, const std::string& name) {
  constexpr int kMostLinks = 8;
  std::string path = name;
  for (int link = 0; link < kMostLinks; ++link) {
    int fd = OpenResolvedBeneath(dir, path);
    if (fd >= 0) return fd;
    if (errno == ENOSYS) return ::openat(dir, name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW);
    // EXDEV: an absolute link on the way, or a way out of the folder. Only a link named directly in
    // the folder can be told apart here.
    if (errno != EXDEV || path.find('/') != std::string::npos) return -1;
    char target[PATH_MAX];
    ssize_t length = ::readlinkat(dir, path.c_str(), target, sizeof target - 1);
    std::optional<std::string> inside;
    if (length > 0 && target[0] == '/') inside = InsideFolder(folder, std::string_view(target, length));
    if (length > 0 && target[0] != '/') inside = std::string(target, length);
    if (!inside) {
      errno = EXDEV;
      return -1;
    }
    path = std::move(*inside);
  }
  errno = ELOOP;
  return -1;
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

PackageCache::PackageCache(const std::filesystem::path& dir) : dir_(Normalized(dir)) {
  // Held from the start, so that a server short of descriptors later can still look into it.
  std::string error;
  Folder(error);
}

PackageCache::~PackageCache() {
  if (dirFd_ >= 0) ::close(dirFd_);
  for (int fd : retiredFds_) ::close(fd);
}

bool PackageCache::Version::operator==(const Version& other) const {
  return device == other.device && inode == other.inode && size == other.size &&
         modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
}

// The folder as it is now: reopened when its path names another folder than the one held (the
// content is rebuilt aside and moved in whole). The path is looked up again only once a recheck is
// due, or when asked (force): a lookup per request would cost a tenth of a small answer.
int PackageCache::Folder(std::string& error, bool force) {
  const int64_t now = SteadyNanos();
  if (!force && now - checkedAt_.load(std::memory_order_relaxed) < kFolderRecheckNanos) {
    if (int held = dirFd_; held >= 0) return held;
  }
  struct stat found;
  if (::stat(dir_.c_str(), &found) != 0 || !S_ISDIR(found.st_mode)) return -1;  // no folder: nothing in it
  {
    std::shared_lock lock(mutex_);
    if (dirFd_ >= 0 && found.st_dev == dirInfo_.st_dev && found.st_ino == dirInfo_.st_ino) {
      checkedAt_.store(now, std::memory_order_relaxed);
      return dirFd_;
    }
  }
  std::unique_lock lock(mutex_);
  checkedAt_.store(now, std::memory_order_relaxed);
  if (dirFd_ >= 0 && found.st_dev == dirInfo_.st_dev && found.st_ino == dirInfo_.st_ino) return dirFd_;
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
  return dirFd_;
}

std::optional<Package> PackageCache::Get(const std::string& name, std::string& error) {
  error.clear();
  if (!IsPlainName(name)) return std::nullopt;
  int dir = Folder(error);
  if (dir < 0) return std::nullopt;
  int fd = OpenBeneath(dir, dir_, name);
  // A folder removed since it was checked holds nothing: the one now at its path is looked up at
  // once, before a package counts as missing.
  if (fd < 0 && errno == ENOENT && FolderRemoved()) {
    dir = Folder(error, true);
    if (dir < 0) return std::nullopt;
    fd = OpenBeneath(dir, dir_, name);
  }
  if (fd < 0) {
    if (IsServerFault(errno)) error = Describe(dir_ / name, std::strerror(errno));
    Forget(name);
    return std::nullopt;
  }
  struct stat info;
  bool known = ::fstat(fd, &info) == 0;
  if (!known || !S_ISREG(info.st_mode)) {
    if (!known) error = Describe(dir_ / name, std::strerror(errno));
    ::close(fd);
    Forget(name);
    return std::nullopt;
  }
  Package package{std::make_shared<const OpenFile>(fd, static_cast<uint64_t>(info.st_size)), {}};
  const Version version{info.st_dev, info.st_ino, info.st_size, info.st_mtim};
  {
    std::shared_lock lock(mutex_);
    if (auto entry = entries_.find(name); entry != entries_.end() && entry->second.version == version) {
      package.etag = entry->second.etag;
      return package;
    }
  }
  if (std::string failure = ContentTag(fd, package.file->Size(), package.etag); !failure.empty()) {
    error = Describe(dir_ / name, failure.c_str());
    Forget(name);
    return std::nullopt;
  }
  Keep(name, version, package.etag);
  return package;
}

bool PackageCache::FolderRemoved() const {
  struct stat info;
  int held = dirFd_;
  return held >= 0 && ::fstat(held, &info) == 0 && info.st_nlink == 0;
}

size_t PackageCache::TaggedFiles() const {
  std::shared_lock lock(mutex_);
  return entries_.size();
}

void PackageCache::Keep(const std::string& name, const Version& version, const std::string& etag) {
  std::unique_lock lock(mutex_);
  entries_.insert_or_assign(name, Entry{version, etag});
}

void PackageCache::Forget(const std::string& name) {
  {
    std::shared_lock lock(mutex_);
    if (!entries_.contains(name)) return;
  }
  std::unique_lock lock(mutex_);
  entries_.erase(name);
}

}  // namespace server
