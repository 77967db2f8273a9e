#pragma once

#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {

enum class ParticleStopAction { None, Disable };

// A simple particle system. While it plays it emits at a rate and in timed bursts; each particle
// flies off in a random direction at a random start speed, falls with gravity and changes colour
// over its life. Positions and sizes are in the node's local units, relative to its pivot. With
// the Disable stop action the node deactivates itself once it has stopped and every particle is
// gone; a node that is deactivated drops its particles. Simulated in Update on the game clock
// with the runtime's random numbers.
class ParticleEffect : public Component {
 public:
  struct Particle {
    Vec2 position, velocity;
    float age = 0, lifetime = 1, size = 1;
    Color startColor, color;
  };
  struct Burst {
    float time = 0;
    int count = 0;
  };

  void Play();
  // Stops emitting; the live particles live out their lives.
  void Stop();
  bool IsEmitting() const { return emitting_; }
  // Emitting, or particles still alive.
  bool IsAlive() const { return emitting_ || !particles_.empty(); }
  const std::vector<Particle>& Particles() const { return particles_; }

  // From the layout, or set in code before Play.
  struct Settings {
    float rate = 10;  // particles a second
    std::vector<Burst> bursts;
    float duration = 1;  // seconds of one run
    bool loop = true;
    float lifetime = 1;
    float speedMin = 100, speedMax = 100;
    float startSize = 20;
    Color startColor{};
    float gravity = 0;                               // units a second², downwards
    Color colorOverLifeStart{}, colorOverLifeEnd{};  // multiply startColor from birth to death
    std::string sprite;
    int maxParticles = 100;
    ParticleStopAction stopAction = ParticleStopAction::None;
    bool playOnAwake = true;
  } settings;

  std::string_view TypeName() const override { return "ParticleEffect"; }
  void Load(const nlohmann::json& props, const LayoutContext& ctx) override;
  void Dump(nlohmann::json& out) const override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void Emit(int count);
  void Step(float dt);

  std::vector<Particle> particles_;
  bool emitting_ = false;
  bool stopActionDue_ = false;  // a run was played and its stop action has not fired yet
  float time_ = 0;
  float emitCarry_ = 0;
  size_t nextBurst_ = 0;
};

}  // namespace engine
