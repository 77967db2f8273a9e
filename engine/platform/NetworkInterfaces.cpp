/*
 * Reads the system's interface entries and folds them into one record per name, returned in name
 * order because the map sorts them.
 */
#include <ifaddrs.h>
#include <net/if.h>

#include <cerrno>
#include <cstring>
#include <map>

#include "engine/core/Log.h"
#include "engine/platform/Reachability.h"

namespace engine {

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
    auto& interface = byName[entry->ifa_name];
    interface.name = entry->ifa_name;
    unsigned flags = entry->ifa_flags;
    // The state adds up over an interface's entries: one entry with both flags marks it up, while
    // IFF_UP alone, as without a carrier, does not.
    interface.up = interface.up || ((flags & IFF_UP) && (flags & IFF_RUNNING));
    interface.loopback = interface.loopback || (flags & IFF_LOOPBACK);
  }
  freeifaddrs(list);
  std::vector<NetworkInterface> interfaces;
  for (auto& [name, interface] : byName) interfaces.push_back(std::move(interface));
  return interfaces;
}

}  // namespace engine
