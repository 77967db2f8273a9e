#pragma once

#include <vector>

namespace engine {

enum class HapticImpact { Light, Medium, Heavy };

class Haptics {
 public:
  virtual ~Haptics() = default;
  virtual void Impact(HapticImpact type) = 0;
};

// Remembers each impact: where no haptic device exists, and in tests.
class RecordingHaptics : public Haptics {
 public:
  void Impact(HapticImpact type) override { impacts_.push_back(type); }
  const std::vector<HapticImpact>& Impacts() const { return impacts_; }

 private:
  std::vector<HapticImpact> impacts_;
};

}  // namespace engine
