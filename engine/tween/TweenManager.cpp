#include "engine/tween/TweenManager.h"

namespace engine {
TweenManager::TweenManager() = default;
TweenManager::~TweenManager() = default;
void TweenManager::Update(int64_t) {}
void TweenManager::KillNode(const Node*) {}
int TweenManager::Kill(const void*, bool) { return 0; }
}  // namespace engine
