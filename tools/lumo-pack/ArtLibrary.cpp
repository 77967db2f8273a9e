#include "tools/lumo-pack/ArtLibrary.h"

#include <system_error>
#include <vector>

#include "tools/lumo-pack/InputFile.h"

namespace pack {
namespace fs = std::filesystem;

ArtLibrary::ArtLibrary(fs::path dir) : dir_(std::move(dir)) {
  // Stepped with an error code: a folder that cannot be listed leaves names unknown, which the
  // catalogue's checks then report, instead of an exception.
  std::error_code ec;
  for (fs::directory_iterator entry(dir_, ec), end; !ec && entry != end; entry.increment(ec)) {
    const fs::path& file = entry->path();
    if (file.extension() == ".svg" && IsArtName(file.stem().string())) names_.insert(file.stem().string());
  }
}

bool ArtLibrary::IsArtName(std::string_view name) {
  return !name.empty() && name.find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyz_-") == std::string_view::npos;
}

std::optional<ArtSvg> ArtLibrary::Read(const std::string& name, std::string& error) const {
  std::string failure;
  std::optional<std::string> read = ReadInputFile(dir_ / (name + ".svg"), failure);
  if (!read) {
    error = "art " + name + ": " + failure;
    return std::nullopt;
  }
  std::string& text = *read;
  // A byte-order mark before the root element does no harm in SVG; a NUL does.
  if (size_t nul = text.find('\0'); nul != std::string::npos) {
    std::vector<std::string> encoding = TextEncodingErrors(text, (dir_ / (name + ".svg")).string());
    error = "art " + name + ": " + encoding.back();
    return std::nullopt;
  }
  size_t open = text.find("<svg");
  size_t openEnd = text.find('>', open);
  size_t close = text.rfind("</svg>");
  if (open == std::string::npos || openEnd == std::string::npos || close == std::string::npos || close < openEnd) {
    error = "art " + name + ": no <svg> root element";
    return std::nullopt;
  }
  std::string_view root(text.data() + open, openEnd - open);
  size_t box = root.find("viewBox=\"");
  size_t boxEnd = box == std::string_view::npos ? box : root.find('"', box + 9);
  if (boxEnd == std::string_view::npos) {
    error = "art " + name + ": the <svg> root element has no viewBox";
    return std::nullopt;
  }
  return ArtSvg{std::string(root.substr(box + 9, boxEnd - box - 9)), text.substr(openEnd + 1, close - openEnd - 1)};
}

}  // namespace pack
