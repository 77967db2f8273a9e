/*
 * Takes an exclusive flock on lumo.lock without waiting, and gives the open descriptor to the
 * returned object, whose destructor closes it and so frees the lock.
 */
#include "engine/platform/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

InstanceLock::Result InstanceLock::Acquire(const std::filesystem::path& folder) {
  Result result;
  const std::filesystem::path file = folder / "lumo.lock";
  // O_CLOEXEC keeps the descriptor out of programs started later, which would otherwise hold the
  // lock after the game ends.
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);  // a read-only folder still locks
  if (fd < 0) {
    result.error = std::string("cannot open ") + file.string() + ": " + std::strerror(errno);
    return result;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    result.heldByOther = errno == EWOULDBLOCK;
    result.error = std::string("cannot lock ") + file.string() + ": " + std::strerror(errno);
    ::close(fd);
    return result;
  }
  result.lock.reset(new InstanceLock(fd));
  return result;
}

InstanceLock::~InstanceLock() { ::close(fd_); }

}  // namespace engine
