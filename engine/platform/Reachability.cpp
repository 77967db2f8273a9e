/*
 * Works out reachability from the list of interfaces unless an override is set. The override is a
 * single atomic, so one thread may set it while another asks.
 */
#include "engine/platform/Reachability.h"

#include <atomic>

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

NetworkReachability CurrentReachability() {
  // Loaded once, so that an override cleared between the test and the return cannot turn -1 into
  // an enum value.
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
  // Reached only by a value outside the enum, such as one cast from an integer.
  return "NotReachable";
}

}  // namespace engine
