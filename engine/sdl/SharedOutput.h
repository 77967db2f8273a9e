#pragma once

#include <filesystem>
#include <string>

namespace engine {

// Where a share's parts go on this platform. The desktop: SDL's clipboard, and the picture stays
// in the data folder, where the log line names it. The browser: navigator.clipboard, and the
// picture is offered as a download, since a page's data folder is out of the player's reach.
bool PutOnClipboard(const std::string& text);
void OfferSharedPicture(const std::filesystem::path& file);

}  // namespace engine
