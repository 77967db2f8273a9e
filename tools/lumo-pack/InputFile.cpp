/*
 * Reads an input file whole and checks its raw bytes for what a text reader would trip over.
 * TextEncodingErrors edits the string it is given, so what its caller parses next no longer has
 * the mark.
 */
#include "tools/lumo-pack/InputFile.h"

#include <algorithm>

#include "engine/core/FileRead.h"

namespace pack {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

std::optional<std::string> ReadInputFile(const std::filesystem::path& file, std::string& error) {
  return engine::ReadRegularFile(file, kMaxInputBytes, error);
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
    // A line counts once however many NULs it has, and the first NUL's line, already in last, does
    // not count.
    if (lineStart(at) != last) ++moreLines, last = lineStart(at);
  }
  std::string message = file + ":" + std::to_string(line) + ": a NUL byte (0x00) at column " + std::to_string(column);
  if (moreLines > 0) message += ", and more on " + std::to_string(moreLines) + " other lines";
  errors.push_back(message + "; is the file UTF-16? save it as UTF-8");
  return errors;
}

}  // namespace pack
