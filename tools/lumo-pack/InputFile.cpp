#include "tools/lumo-pack/InputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace pack {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string Failure(const std::filesystem::path& file, const std::string& why) { return file.string() + ": " + why; }

}  // namespace

std::optional<std::string> ReadInputFile(const std::filesystem::path& file, std::string& error) {
  // Opened without blocking, so that a FIFO in its place cannot hold the run up; checked before a
  // byte is read, so that a folder or a device is named as such.
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    error = Failure(file, "cannot open the file: " + std::string(std::strerror(errno)));
    return std::nullopt;
  }
  struct stat info {};
  std::string bytes;
  if (::fstat(fd, &info) != 0) {
    error = Failure(file, std::string("cannot read the file: ") + std::strerror(errno));
  } else if (S_ISDIR(info.st_mode)) {
    error = Failure(file, "is a folder, not a file");
  } else if (!S_ISREG(info.st_mode)) {
    error = Failure(file, "is not a regular file");
  } else if (static_cast<uint64_t>(info.st_size) > kMaxInputBytes) {
    error = Failure(file, "is " + std::to_string(info.st_size) + " bytes, more than an input file may be (" +
                              std::to_string(kMaxInputBytes) + ")");
  } else {
    char chunk[1 << 16];
    while (bytes.size() <= kMaxInputBytes) {
      ssize_t n = ::read(fd, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        error = Failure(file, std::string("cannot read the file: ") + std::strerror(errno));
        break;
      }
      if (n == 0) break;
      bytes.append(chunk, static_cast<size_t>(n));
    }
    if (error.empty() && bytes.size() > kMaxInputBytes)
      error = Failure(file, "grew past the size an input file may be");
  }
  ::close(fd);
  if (!error.empty()) return std::nullopt;
  return bytes;
}

std::vector<std::string> TextEncodingErrors(std::string& text, const std::string& file) {
  std::vector<std::string> errors;
  if (text.starts_with(kByteOrderMark)) {
    errors.push_back(file +
                     ":1: the file starts with a UTF-8 byte-order mark (EF BB BF); save it as UTF-8 without one");
    text.erase(0, kByteOrderMark.size());
  }
  size_t nul = text.find('\0');
  if (nul == std::string::npos) return errors;
  auto lineStart = [&](size_t at) {
    size_t newline = text.rfind('\n', at);
    return newline == std::string::npos ? 0 : newline + 1;
  };
  size_t line = 1 + static_cast<size_t>(std::count(text.begin(), text.begin() + static_cast<ptrdiff_t>(nul), '\n'));
  size_t column = nul - lineStart(nul) + 1;
  // The other lines with one are counted: a UTF-16 file has them on every line.
  size_t moreLines = 0;
  for (size_t at = text.find('\0', nul + 1), last = lineStart(nul); at != std::string::npos;
       at = text.find('\0', at + 1)) {
    if (lineStart(at) != last) ++moreLines, last = lineStart(at);
  }
  std::string message = file + ":" + std::to_string(line) + ": a NUL byte (0x00) at column " + std::to_string(column);
  if (moreLines > 0) message += ", and more on " + std::to_string(moreLines) + " other lines";
  errors.push_back(message + "; is the file UTF-16? save it as UTF-8");
  return errors;
}

}  // namespace pack
