#include "tools/lumo-server/PackageCache.h"

#include <fcntl.h>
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

// Reads the whole file of fd into bytes; info becomes the file's status. Empty on success.
std::string ReadAll(int fd, struct stat& info, std::string& bytes) {
  if (::fstat(fd, &info) != 0) return std::strerror(errno);
  bytes.resize(static_cast<size_t>(info.st_size));
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::strerror(errno);
    if (n == 0) return "the file shrank while it was read";
    done += static_cast<size_t>(n);
  }
  return {};
}

}  // namespace

PackageCache::PackageCache(const std::filesystem::path& dir, size_t maxBytes)
    : dir_(Normalized(dir)), maxBytes_(maxBytes) {}

std::shared_ptr<const Package> PackageCache::Get(const std::string& name, std::string& error) {
  error.clear();
  auto file = (dir_ / name).lexically_normal();
  if (file.parent_path() != dir_ || file.filename() != name) return nullptr;
  struct stat info;
  if (::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    Forget(name);
    return nullptr;
  }
  {
    std::shared_lock lock(mutex_);
    auto entry = entries_.find(name);
    if (entry != entries_.end() && SameFile(entry->second.file, info)) return entry->second.package;
  }
  auto package = Read(file, info, error);
  if (package) Keep(name, package, info);
  return package;
}

size_t PackageCache::CachedBytes() const {
  std::shared_lock lock(mutex_);
  return cachedBytes_;
}

std::shared_ptr<const Package> PackageCache::Read(const std::filesystem::path& file, struct stat& info,
                                                  std::string& error) const {
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno != ENOENT) error = Describe(file, std::strerror(errno));  // gone since the lookup: missing
    return nullptr;
  }
  auto package = std::make_shared<Package>();
  std::string failure = ReadAll(fd, info, package->bytes);
  ::close(fd);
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
