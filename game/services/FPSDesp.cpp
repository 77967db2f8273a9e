#include "game/services/FPSDesp.h"

#include <cmath>
#include <cstdio>

#include "engine/scene/Node.h"
#include "engine/scene/Runtime.h"

namespace game {

void FPSDesp::Awake() { GetNode()->SurviveSceneChange(); }

void FPSDesp::Update() {
  float frame = float(engine::Runtime::Get().clock.DeltaTime());
  deltaTime += (frame - deltaTime) * 0.1f;
}

std::string FPSDesp::Label() const {
  // Before the first frame there is no rate to show.
  double fps = deltaTime > 0 ? 1.0 / deltaTime : 0.0;
  char text[64];
  std::snprintf(text, sizeof text, "%.1f ms (%.0f fps)", deltaTime * 1000.0, std::round(fps));
  return text;
}

}  // namespace game
