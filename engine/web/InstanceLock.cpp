#include "engine/platform/InstanceLock.h"

#include "engine/web/Page.h"

namespace engine {

// The page takes the site's lock (navigator.locks) before the program starts and holds it while
// the tab lives: one tab plays on the site's saved data, a second one is told another holds it.
InstanceLock::Result InstanceLock::Acquire(const std::filesystem::path& folder) {
  Result result;
  if (web::LockHeldElsewhere()) {
    result.heldByOther = true;
    result.error = "another tab of this site holds " + folder.string();
    return result;
  }
  result.lock.reset(new InstanceLock(-1));
  return result;
}

InstanceLock::~InstanceLock() = default;

}  // namespace engine
