#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "engine/platform/ShareSheet.h"

namespace engine {

// Sharing on a desktop, which has no share sheet: the screenshot goes to <data folder>/shares/ as
// PNG and the message to the clipboard, for the player to paste wherever they share.
class DesktopShareSheet : public ShareSheet {
 public:
  // Writes the current frame as PNG to the file; false (after an error line) when it cannot.
  using Capture = std::function<bool(const std::filesystem::path&)>;

  DesktopShareSheet(const std::filesystem::path& dataDir, Capture capture);
  // Saved once the picture is written, with the message on the clipboard or, without video, in
  // the log.
  ShareOutcome ShareScreenshot(const std::string& fileName, const std::string& message,
                               const std::string& subject) override;

  // The name keeps only [A-Za-z0-9._-], starts with no dot and holds at most 64 characters, so no
  // name leaves the shares folder; "share" when nothing is left.
  static std::string SafeFileName(std::string_view name);

 private:
  bool WritePicture(const std::string& name);

  std::filesystem::path folder_;
  Capture capture_;
};

}  // namespace engine
