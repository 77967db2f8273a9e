#pragma once

#include <string>

namespace engine {

// The operating system the game runs on, as SDL names it: "Linux", "Windows", "Mac OS X",
// "iOS", "Android", ...
std::string PlatformName();

}  // namespace engine
