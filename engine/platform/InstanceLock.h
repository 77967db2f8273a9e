#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace engine {

// One running copy of the game per data folder: an advisory lock on a file in it, held while
// the object lives and dropped by the system when the process ends, however it ends.
class InstanceLock {
 public:
  struct Result {
    std::unique_ptr<InstanceLock> lock;  // null when not taken
    bool heldByOther = false;            // another process holds it (else: error says why)
    std::string error;
  };
  static Result Acquire(const std::filesystem::path& folder);
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

 private:
  explicit InstanceLock(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace engine
