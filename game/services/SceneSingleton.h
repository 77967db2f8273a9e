#pragma once

#include <algorithm>
#include <cctype>
#include <string>

#include "engine/core/Log.h"
#include "engine/scene/Runtime.h"

namespace game {

// Base of a scene component of which exactly one exists for the life of the application: found
// or created on first use, kept across scene changes, duplicates removed. T derives from
// SceneSingleton<T>. The class-wide flags exist once per T; once the instance is destroyed,
// Instance() gives none for good (an application shutting down creates no new singletons).
template <typename T>
class SceneSingleton : public engine::Component {
 public:
  static T* Instance() {
    SyncWithRuntime();
    if (IsDestroyed_) return nullptr;
    if (instance_) return instance_;
    instance_ = FindExistingInstance();
    if (!instance_) instance_ = CreateNewInstance();
    return instance_;
  }
  static bool IsAwakened() { return IsAwakened_; }
  static bool IsStarted() { return IsStarted_; }
  static bool IsDestroyed() { return IsDestroyed_; }

  static T* FindExistingInstance() { return Find(engine::Runtime::Get().World()); }
  static T* CreateNewInstance() {
    auto* node = engine::Runtime::Get().CreateRoot("");
    T* created = node->AddComponent<T>();
    node->Name("__" + std::string(created->TypeName()) + " (Singleton)");
    return created;
  }

  bool PrintTrace = false;

  void PrintLog(const std::string& str) const { Print(PrintTrace, str); }
  void PrintWarn(const std::string& str) const { Print(PrintTrace, str); }
  void PrintError(const std::string& str) const { Print(PrintTrace, str); }
  void Print(bool doPrint, const std::string& str) const {
    if (!doPrint) return;
    std::string type(this->TypeName());
    std::transform(type.begin(), type.end(), type.begin(), [](unsigned char c) { return std::toupper(c); });
    engine::Log::Info(engine::Log::Cat("<b>[", engine::Runtime::Get().clock.FrameCount(), "][", type, "] ", str,
                                       " </b>"));
  }

  void Load(const nlohmann::json& props, const engine::LayoutContext& ctx) override {
    engine::Component::Load(props, ctx);
    PrintTrace = props.value("PrintTrace", PrintTrace);
  }

 protected:
  virtual void SingletonAwakened() {}
  virtual void SingletonStarted() {}
  virtual void SingletonDestroyed() {}
  virtual void NotifyInstanceRepeated() { engine::Component::Destroy(this); }

  void Awake() override {
    SyncWithRuntime();
    T* self = static_cast<T*>(this);
    if (!instance_) {
      instance_ = self;
      GetNode()->SurviveSceneChange();
    } else if (instance_ != self) {
      PrintWarn("a duplicated instance of a singleton was found: " + std::string(this->TypeName()) + " on " +
                GetNode()->Path());
      NotifyInstanceRepeated();
      return;
    }
    if (IsAwakened_) return;
    PrintLog("awake: " + std::string(this->TypeName()) + " on " + GetNode()->Path());
    SingletonAwakened();
    IsAwakened_ = true;
  }
  void Start() override {
    if (IsStarted_) return;
    PrintLog("start: " + std::string(this->TypeName()) + " on " + GetNode()->Path());
    SingletonStarted();
    IsStarted_ = true;
  }
  void OnDestroy() override {
    if (instance_ != static_cast<T*>(this)) return;
    instance_ = nullptr;
    IsDestroyed_ = true;
    PrintLog("destroy: " + std::string(this->TypeName()) + " on " + GetNode()->Path());
    SingletonDestroyed();
  }

 private:
  // A new runtime is a new application: the flags of the last one do not carry over.
  static void SyncWithRuntime() {
    uint64_t generation = engine::Runtime::Get().Generation();
    if (generation == generation_) return;
    generation_ = generation;
    instance_ = nullptr;
    IsAwakened_ = IsStarted_ = IsDestroyed_ = false;
  }

  static T* Find(engine::Node& node) {
    for (size_t i = 0; i < node.ChildCount(); ++i) {
      engine::Node* child = node.Child(i);
      if (!child->ActiveInHierarchy()) continue;
      if (T* found = child->GetComponent<T>()) return found;
      if (T* found = Find(*child)) return found;
    }
    return nullptr;
  }

  inline static T* instance_ = nullptr;
  inline static bool IsAwakened_ = false, IsStarted_ = false, IsDestroyed_ = false;
  inline static uint64_t generation_ = 0;
};

}  // namespace game
