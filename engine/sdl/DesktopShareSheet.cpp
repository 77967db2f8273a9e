/*
 * Stores a screenshot under a cleaned file name, then puts the subject and message on the
 * clipboard. The second step runs even if the first fails, and ShareScreenshot answers Saved only
 * when both succeeded. WritePicture does the disk work through the capture_ callback and offers
 * the file on once the capture has succeeded.
 */
#include "engine/sdl/DesktopShareSheet.h"

#include <system_error>

#include "engine/core/Log.h"
#include "engine/sdl/SharedOutput.h"

namespace engine {
namespace {

constexpr size_t kLongestName = 64;

bool IsSafe(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
}

}  // namespace

DesktopShareSheet::DesktopShareSheet(const std::filesystem::path& dataDir, Capture capture)
    : folder_(dataDir / "shares"), capture_(std::move(capture)) {}

// Characters outside the allowed set are dropped rather than replaced, and so is a dot while
// nothing stands before it: "../my shot" becomes "myshot", saved as myshot.png.
std::string DesktopShareSheet::SafeFileName(std::string_view name) {
  std::string safe;
  for (char c : name)
    if (IsSafe(c) && !(c == '.' && safe.empty())) safe += c;
  if (safe.size() > kLongestName) safe.resize(kLongestName);
  return safe.empty() ? "share" : safe;
}

ShareOutcome DesktopShareSheet::ShareScreenshot(const std::string& fileName, const std::string& message,
                                                const std::string& subject) {
  std::string name = SafeFileName(fileName);
  if (name != fileName) Log::Warning(Log::Cat("share: the file name \"", fileName, "\" becomes \"", name, "\""));
  bool saved = WritePicture(name);
  // The message goes out even without its picture.
  bool copied = PutOnClipboard(subject.empty() ? message : subject + "\n" + message);
  return saved && copied ? ShareOutcome::Saved : ShareOutcome::Failed;
}

bool DesktopShareSheet::WritePicture(const std::string& name) {
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  // A folder that is already there sets no error.
  if (ec) {
    Log::Error(Log::Cat("share: cannot create ", folder_, ": ", ec.message()));
    return false;
  }
  std::filesystem::path file = folder_ / (name + ".png");
  if (!capture_ || !capture_(file)) {
    Log::Error(Log::Cat("share: cannot write the screenshot ", file));
    return false;
  }
  OfferSharedPicture(file);
  return true;
}

}  // namespace engine
