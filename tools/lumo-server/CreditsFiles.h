#pragma once

#include <filesystem>
#include <string_view>

#include "tools/lumo-server/ContentServer.h"

namespace server {

// The credits of the level art and the licence texts they name, which the content build writes
// beside the packages, so that a package shown by any client stays credited:
//   GET /lumo_es/credits.txt         the content folder's credits.txt
//   GET /lumo_es/licences/NAME.txt   its licences/NAME.txt, NAME of letters, digits, '.', '-', '_'
// Any other target, a query, or a file that cannot be read (or is over 1 MiB) is 404.
ContentServer::Reply CreditsReply(const std::filesystem::path& dir, std::string_view target);

// Adds the two routes above to server, answering from dir. Before Start.
void AddCreditsRoutes(ContentServer& server, const std::filesystem::path& dir);

}  // namespace server
