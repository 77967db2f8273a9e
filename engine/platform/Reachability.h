#pragma once

#include <optional>
#include <string>
#include <vector>

namespace engine {

// How the device could reach the internet, as a phone's platform tells it. It says nothing of
// whether a request would really get through.
enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

struct NetworkInterface {
  std::string name;
  bool up = false;        // configured up and with a carrier (IFF_UP and IFF_RUNNING)
  bool loopback = false;  // IFF_LOOPBACK
};

// A desktop has no mobile data network: any interface that is up, other than loopback, is a local
// area network; none is no network at all.
NetworkReachability ReachabilityOf(const std::vector<NetworkInterface>& interfaces);
// This machine's interfaces (getifaddrs); empty when they cannot be read.
std::vector<NetworkInterface> ListNetworkInterfaces();
// This machine's reachability, unless a test has set another (nullopt: this machine's again).
// Any thread.
NetworkReachability CurrentReachability();
void OverrideReachability(std::optional<NetworkReachability> reachability);
// "NotReachable", "ReachableViaCarrierDataNetwork", "ReachableViaLocalAreaNetwork": the names a log
// line carries.
const char* ReachabilityName(NetworkReachability reachability);

}  // namespace engine
