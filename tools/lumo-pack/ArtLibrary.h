#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace pack {

// An art SVG taken apart for nesting into a card: its view box and what its root element holds.
struct ArtSvg {
  std::string viewBox;
  std::string content;
};

// The art folder: one SVG file per art name ("1f431" is 1f431.svg).
class ArtLibrary {
 public:
  explicit ArtLibrary(std::filesystem::path dir);

  // Art names are [0-9a-z_-]+ and nothing else, since a name becomes a file path.
  static bool IsArtName(std::string_view name);

  const std::filesystem::path& Dir() const { return dir_; }
  bool Has(const std::string& name) const { return names_.count(name) > 0; }
  // Reads name's SVG, or says in error why it cannot be nested.
  std::optional<ArtSvg> Read(const std::string& name, std::string& error) const;

 private:
  std::filesystem::path dir_;
  std::set<std::string> names_;
};

}  // namespace pack
