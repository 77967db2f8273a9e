#pragma once

#include <cstdint>
#include <string_view>

#include "game/services/SceneSingleton.h"

namespace game {

// The installation's lasting A/B test variant: A or B, drawn once with equal chance when the
// component first starts and kept under "variant_name". C is never drawn; a stored 2 reads as C.
class ABTestUtils : public SceneSingleton<ABTestUtils> {
 public:
  enum class Variant : int32_t { A = 0, B = 1, C = 2 };

  Variant variant() const { return variant_; }

  std::string_view TypeName() const override { return "ABTestUtils"; }
  void Dump(nlohmann::json& out) const override;

 protected:
  void SingletonStarted() override;

 private:
  Variant variant_ = Variant::A;
};

}  // namespace game
