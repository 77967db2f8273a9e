/*
 * Turns the operating system's interface list into a single reachability value.
 * CurrentReachability takes the override if one is set; otherwise it lists the interfaces afresh
 * on each call and lets ReachabilityOf judge them. That judgement yields only the local area
 * network or nothing, so the carrier value can come from the override alone.
 */
#include "engine/platform/Reachability.h"

#include <ifaddrs.h>
#include <net/if.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>

#include "engine/core/Log.h"

namespace engine {
namespace {

// -1: none set; otherwise the NetworkReachability a test set.
std::atomic<int> overridden{-1};

}  // namespace

NetworkReachability ReachabilityOf(const std::vector<NetworkInterface>& interfaces) {
  for (const auto& interface : interfaces)
    if (interface.up && !interface.loopback) return NetworkReachability::ReachableViaLocalAreaNetwork;
  return NetworkReachability::NotReachable;
}

std::vector<NetworkInterface> ListNetworkInterfaces() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) {
    Log::Warning(Log::Cat("the network interfaces cannot be read: ", std::strerror(errno)));
    return {};
  }
  // getifaddrs lists an interface once per address family: merge by name.
  std::map<std::string, NetworkInterface> byName;
  for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
    if (!entry->ifa_name) continue;
    // The first entry of a name creates a record with both flags false; later entries of that name
    // add to it.
    auto& interface = byName[entry->ifa_name];
    interface.name = entry->ifa_name;
    unsigned flags = entry->ifa_flags;
    interface.up = interface.up || ((flags & IFF_UP) && (flags & IFF_RUNNING));
    interface.loopback = interface.loopback || (flags & IFF_LOOPBACK);
  }
  // Names were copied into strings above, so nothing still points into the list.
  freeifaddrs(list);
  std::vector<NetworkInterface> interfaces;
  for (auto& [name, interface] : byName) interfaces.push_back(std::move(interface));
  return interfaces;
}

NetworkReachability CurrentReachability() {
  // Loaded once, so the test and the conversion see the same value even if another thread changes
  // it between them.
  int set = overridden.load();
  if (set >= 0) return NetworkReachability(set);
  return ReachabilityOf(ListNetworkInterfaces());
}

void OverrideReachability(std::optional<NetworkReachability> reachability) {
  overridden = reachability ? int(*reachability) : -1;
}

const char* ReachabilityName(NetworkReachability reachability) {
  switch (reachability) {
    case NetworkReachability::NotReachable: return "NotReachable";
    case NetworkReachability::ReachableViaCarrierDataNetwork: return "ReachableViaCarrierDataNetwork";
    case NetworkReachability::ReachableViaLocalAreaNetwork: return "ReachableViaLocalAreaNetwork";
  }
  // Reached only by a value outside the enumerators.
  return "NotReachable";
}

}  // namespace engine
