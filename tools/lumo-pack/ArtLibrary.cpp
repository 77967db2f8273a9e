#include "tools/lumo-pack/ArtLibrary.h"

#include <fstream>
#include <iterator>
#include <system_error>

namespace pack {
namespace fs = std::filesystem;

ArtLibrary::ArtLibrary(fs::path dir) : dir_(std::move(dir)) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir_, ec)) {
    const fs::path& file = entry.path();
    if (file.extension() == ".svg" && IsArtName(file.stem().string())) names_.insert(file.stem().string());
  }
}

bool ArtLibrary::IsArtName(std::string_view name) {
  return !name.empty() && name.find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyz_-") == std::string_view::npos;
}

std::optional<ArtSvg> ArtLibrary::Read(const std::string& name, std::string& error) const {
  std::ifstream in(dir_ / (name + ".svg"), std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in) {
    error = "art " + name + ": cannot read " + (dir_ / (name + ".svg")).string();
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
