#pragma once

#include <cstdint>
#include <map>

namespace engine {

// What was asked for frame by frame, to tell a steady request (the same key the frame before
// too: a picture at rest) from one that changes every frame (the size of a pop-in, the colour of
// a fade), which is not worth a cached copy.
template <typename Key>
class SteadyRequests {
 public:
  // True when key was asked the frame before as well (and then forgets it: the caller makes its
  // copy); otherwise notes it for this frame. Asking twice in one frame changes nothing.
  bool Steady(const Key& key, int64_t frame) {
    auto [asked, fresh] = frames_.try_emplace(key, frame);
    if (fresh || asked->second != frame - 1) {
      asked->second = frame;
      return false;
    }
    frames_.erase(asked);
    return true;
  }
  // Forgets the keys not asked in the frame before this one.
  void Forget(int64_t frame) {
    std::erase_if(frames_, [frame](const auto& entry) { return frame - entry.second > 1; });
  }

 private:
  std::map<Key, int64_t> frames_;  // the frame each key was last asked
};

}  // namespace engine
