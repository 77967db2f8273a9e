#include "engine/core/FileRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace engine {
namespace {

std::string Failure(const std::filesystem::path& file, const std::string& why) { return file.string() + ": " + why; }

}  // namespace

std::optional<std::string> ReadRegularFile(const std::filesystem::path& file, size_t maxBytes, std::string& error) {
  // Opened without blocking, so that a FIFO in its place cannot hold the caller up; checked before a
  // byte is read, so that a folder or a device is named as such.
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    error = Failure(file, "cannot open the file: " + std::string(std::strerror(errno)));
    return std::nullopt;
  }
  struct stat info {};
  std::string bytes;
  error.clear();
  if (::fstat(fd, &info) != 0) {
    error = Failure(file, std::string("cannot read the file: ") + std::strerror(errno));
  } else if (S_ISDIR(info.st_mode)) {
    error = Failure(file, "is a folder, not a file");
  } else if (!S_ISREG(info.st_mode)) {
    error = Failure(file, "is not a regular file");
  } else if (static_cast<uint64_t>(info.st_size) > maxBytes) {
    error = Failure(
        file, "is " + std::to_string(info.st_size) + " bytes, more than it may be (" + std::to_string(maxBytes) + ")");
  } else {
    char chunk[1 << 16];
    while (bytes.size() <= maxBytes) {
      ssize_t n = ::read(fd, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        error = Failure(file, std::string("cannot read the file: ") + std::strerror(errno));
        break;
      }
      if (n == 0) break;
      bytes.append(chunk, static_cast<size_t>(n));
    }
    if (error.empty() && bytes.size() > maxBytes) error = Failure(file, "grew past the size it may be");
  }
  ::close(fd);
  if (!error.empty()) return std::nullopt;
  return bytes;
}

}  // namespace engine
