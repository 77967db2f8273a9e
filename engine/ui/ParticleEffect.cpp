/*
 * Simulates particles on the game clock and reads their settings from layout JSON. Play resets the
 * run's counters; each Update then calls Step, which ages and moves the live particles before it
 * emits new ones, so a newborn first moves on the next step. Once emission has ended and no
 * particle is left, Update fires the stop action, at most once per Play.
 */
#include "engine/ui/ParticleEffect.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/Log.h"
#include "engine/scene/Layout.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/NameTable.h"

namespace engine {
namespace {
using nlohmann::json;
constexpr int kParticleCap = 10000;
constexpr std::pair<ParticleStopAction, std::string_view> kStopActionNames[] = {
    {ParticleStopAction::None, "None"}, {ParticleStopAction::Disable, "Disable"}};

Color Multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
}  // namespace

void ParticleEffect::Play() {
  // Step walks the bursts with one forward index, so they must be in time order; a late burst
  // placed first would hold back the earlier ones.
  std::sort(settings.bursts.begin(), settings.bursts.end(), [](auto& a, auto& b) { return a.time < b.time; });
  emitting_ = true;
  stopActionDue_ = true;
  time_ = 0;
  emitCarry_ = 0;
  nextBurst_ = 0;
}

void ParticleEffect::Stop() { emitting_ = false; }

void ParticleEffect::OnEnable() {
  if (settings.playOnAwake) Play();
}

void ParticleEffect::OnDisable() {
  particles_.clear();
  emitting_ = false;
  // Without this, a node switched off mid-run and enabled again without playOnAwake would find no
  // particles and run its stop action at once.
  stopActionDue_ = false;
}

void ParticleEffect::Emit(int count) {
  auto& random = Runtime::Get().random;
  // Clips to the free room: with 95 of 100 alive, a burst of 20 emits 5 and the rest are lost. A
  // negative result emits nothing.
  count = std::min(count, settings.maxParticles - int(particles_.size()));
  for (int i = 0; i < count; ++i) {
    float angle = random.Range(0.f, 2 * std::numbers::pi_v<float>);
    float speed = random.Range(settings.speedMin, settings.speedMax);
    Particle p;
    p.velocity = Vec2{std::cos(angle), std::sin(angle)} * speed;
    p.lifetime = settings.lifetime;
    p.size = settings.startSize;
    p.startColor = settings.startColor;
    p.color = Multiply(p.startColor, settings.colorOverLifeStart);
    particles_.push_back(p);
  }
}

void ParticleEffect::Step(float dt) {
  for (size_t i = 0; i < particles_.size();) {
    Particle& p = particles_[i];
    p.age += dt;
    if (p.age >= p.lifetime) {
      // The last particle fills the gap and i stays put, so the moved one is stepped next. Order
      // in the vector is not kept.
      p = particles_.back();
      particles_.pop_back();
      continue;
    }
    p.velocity.y -= settings.gravity * dt;
    p.position = p.position + p.velocity * dt;
    // Age is below lifetime here, so the fraction stays under 1 and a zero lifetime never reaches
    // the division.
    p.color = Multiply(p.startColor, Lerp(settings.colorOverLifeStart, settings.colorOverLifeEnd, p.age / p.lifetime));
    ++i;
  }
  if (!emitting_) return;
  time_ += dt;
  // A long frame fires each burst it has passed, not just one.
  for (; nextBurst_ < settings.bursts.size() && settings.bursts[nextBurst_].time <= time_; ++nextBurst_)
    Emit(settings.bursts[nextBurst_].count);
  // The fraction carries over so that low rates still emit: rate 10 at 0.016 s adds 0.16 a step,
  // and the seventh step reaches 1.12, emits one and keeps 0.12.
  emitCarry_ += settings.rate * dt;
  int due = int(emitCarry_);
  emitCarry_ -= due;
  Emit(due);
  if (time_ < settings.duration) return;
  if (settings.loop && settings.duration > 0) {
    // Keeps the overshoot so loops don't drift: 1.03 s of a 1 s run restarts at 0.03. The duration
    // check above keeps fmod from dividing by zero.
    time_ = std::fmod(time_, settings.duration);
    nextBurst_ = 0;
  } else {
    emitting_ = false;
  }
}

void ParticleEffect::Update() {
  Step(float(Runtime::Get().clock.DeltaTime()));
  if (emitting_ || !particles_.empty() || !stopActionDue_) return;
  stopActionDue_ = false;
  if (settings.stopAction == ParticleStopAction::Disable) GetNode()->SetActive(false);
}

void ParticleEffect::Load(const json& props, const LayoutContext& ctx) {
  Component::Load(props, ctx);
  using layout::Get;
  Settings& s = settings;
  s.rate = std::max(0.f, Get<float>(props, "rate", s.rate));
  if (auto it = props.find("bursts"); it != props.end() && it->is_array()) {
    // A bursts array replaces the earlier list as a whole; malformed entries are skipped and
    // negative counts become 0.
    s.bursts.clear();
    for (const json& b : *it)
      if (b.is_array() && b.size() == 2 && JsonNumber<float>(b[0]) && JsonNumber<int>(b[1]))
        s.bursts.push_back({*JsonNumber<float>(b[0]), std::max(0, *JsonNumber<int>(b[1]))});
      else
        Log::Warning(Log::Cat("layout: ParticleEffect on ", GetNode()->Path(), ": a burst must be [time, count]"));
  }
  s.duration = Get<float>(props, "duration", s.duration);
  s.loop = Get<bool>(props, "loop", s.loop);
  s.lifetime = Get<float>(props, "lifetime", s.lifetime);
  if (props.contains("startSpeed")) {
    Vec2 range = layout::ToVec2(props["startSpeed"], {s.speedMin, s.speedMax});
    // Either order works: [200, 100] gives speeds from 100 to 200.
    s.speedMin = std::min(range.x, range.y);
    s.speedMax = std::max(range.x, range.y);
  }
  s.startSize = Get<float>(props, "startSize", s.startSize);
  if (props.contains("startColor")) s.startColor = layout::ToColor(props["startColor"], s.startColor);
  s.gravity = Get<float>(props, "gravity", s.gravity);
  if (auto it = props.find("colorOverLife"); it != props.end() && it->is_array() && it->size() == 2) {
    s.colorOverLifeStart = layout::ToColor((*it)[0], s.colorOverLifeStart);
    s.colorOverLifeEnd = layout::ToColor((*it)[1], s.colorOverLifeEnd);
  }
  s.sprite = Get<std::string>(props, "sprite", s.sprite);
  int max = Get<int>(props, "maxParticles", s.maxParticles);
  if (max < 0 || max > kParticleCap)
    Log::Warning(Log::Cat("layout: ParticleEffect on ", GetNode()->Path(), ": maxParticles ", max, " kept within 0..",
                          kParticleCap));
  s.maxParticles = std::clamp(max, 0, kParticleCap);
  s.stopAction = ReadEnum(props, "stopAction", kStopActionNames, s.stopAction, *this);
  s.playOnAwake = Get<bool>(props, "playOnAwake", s.playOnAwake);
}

void ParticleEffect::Dump(json& out) const {
  Component::Dump(out);
  out["emitting"] = emitting_;
  out["particles"] = particles_.size();
}

}  // namespace engine
