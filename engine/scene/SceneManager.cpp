/*
 * Loads scenes from JSON and swaps them in at one point of the frame. Neither load call touches
 * the node tree: each queues an operation, and Process, run once a frame, moves the queued
 * operations on and activates those that are ready and allowed. A synchronous load enters the
 * queue already parsed, so just the activation is left for Process.
 */
#include "engine/scene/SceneManager.h"

#include "engine/core/Log.h"
#include "engine/scene/Layout.h"
#include "engine/scene/Runtime.h"

namespace engine {

bool SceneManager::LoadScene(const std::string& name) {
  auto scene = Layouts::Read("scenes/" + name + ".json");
  if (!scene) {
    Log::Error(Log::Cat("scene \"", name, "\" cannot be loaded"));
    return false;
  }
  auto op = std::make_shared<AsyncOperation>();
  op->name_ = name;
  op->scene_ = scene;
  op->read_ = op->ready_ = true;
  loads_.push_back(op);
  return true;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
  auto op = std::make_shared<AsyncOperation>();
  op->name_ = name;
  op->path_ = (runtime_.ResourceRoot() / "layouts" / "scenes" / (name + ".json")).string();
  loads_.push_back(op);
  return op;
}

void SceneManager::Process() {
  for (size_t i = 0; i < loads_.size();) {
    auto op = loads_[i];
    if (!op->read_) {
      op->read_ = true;
      if (!Layouts::ReadText(op->path_, op->text_)) op->ready_ = true;  // nothing to parse
      ++i;
      continue;
    }
    if (!op->ready_) {
      op->scene_ = Layouts::Parse(op->path_, op->text_);
      op->text_.clear();
      op->ready_ = true;
    }
    // Tested before allow_, so a failed load ends even while activation is held back; IsDone() is
    // then true although no scene was swapped in.
    if (!op->scene_ && op->ready_ && !op->done_) {
      Log::Error(Log::Cat("scene \"", op->name_, "\" cannot be loaded"));
      loads_.erase(loads_.begin() + i);
      op->done_ = true;
      continue;
    }
    if (op->ready_ && op->allow_) {
      // op keeps the operation alive after the erase, and i already names the next one.
      loads_.erase(loads_.begin() + i);
      if (op->scene_) Activate(op->name_, *op->scene_);
      op->done_ = true;
      continue;
    }
    ++i;
  }
}

void SceneManager::Activate(const std::string& name, const nlohmann::json& scene) {
  auto& world = runtime_.World();
  // Backwards, so that removing a root leaves the indices still to visit unchanged.
  for (size_t i = world.ChildCount(); i-- > 0;) {
    Node* root = world.Child(i);
    if (!root->SurvivesSceneChange()) runtime_.DestroyImmediate(root);
  }
  active_ = name;
  runtime_.clock.MarkSceneLoaded();
  if (auto it = scene.find("roots"); it != scene.end() && it->is_array())
    for (auto& root : *it) Layouts::Build(root, nullptr);
}

}  // namespace engine
