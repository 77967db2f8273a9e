#include "engine/platform/Reachability.h"
#include "engine/web/Page.h"

namespace engine {

// A page sees no interfaces: the browser's one fact, navigator.onLine, stands for a network
// interface that is up or down.
std::vector<NetworkInterface> ListNetworkInterfaces() {
  return {NetworkInterface{.name = "browser", .up = web::OnLine(), .loopback = false}};
}

}  // namespace engine
