// lumo-server's first-open tracker on any request target: no crash, and whatever it accepts is a
// report whose signature holds.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "tools/lumo-server/Tracker.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::set<std::string, std::less<>> kApps = {"lumo-palabras"};
  static std::unique_ptr<server::Tracker> tracker = [] {
    std::string error;
    return server::Tracker::Open({.appIds = {"lumo-palabras"}}, nullptr, error);  // records in memory
  }();
  std::string target(reinterpret_cast<const char*>(data), size);
  auto check = server::CheckFirstOpen(target, kApps);
  if (check.status == server::kAccepted &&
      check.params.at("sign") != protocol::FirstOpenSignature(check.params, check.appId))
    __builtin_trap();
  auto answer = tracker->Handle(target);
  if (answer.body.empty() ||
      ((answer.httpStatus == 200) != (check.status == server::kAccepted) && target != "/tracker/ping"))
    __builtin_trap();
  return 0;
}
