/*
 * Checks how a scene singleton comes to be, outlives rivals and ends, and how the music controller
 * obeys the sound switch and fades playlists. The singleton tests use two small local types and
 * drive them with frames or direct Awake calls. The music tests install an in-memory preference
 * store and a recording mixer first, then read what the controller asked of that mixer.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/platform/Services.h"
#include "engine/store/Prefs.h"
#include "game/core/ApplicationModel.h"
#include "game/services/MusicController.h"
#include "game/services/SceneSingleton.h"
#include "support/LogCapture.h"

using namespace engine;
using namespace game;

namespace {

struct Tracker : SceneSingleton<Tracker> {
  std::string_view TypeName() const override { return "Tracker"; }
};
struct Pair : SceneSingleton<Pair> {
  std::string_view TypeName() const override { return "Pair"; }
  // Counts the hook calls, to show that two later duplicates do not wake the first instance again.
  int awakened = 0;
  void SingletonAwakened() override { ++awakened; }
};

}  // namespace

TEST(SceneSingleton, CreatesTheInstanceOnFirstUse) {
  Runtime rt;
  Tracker* tracker = Tracker::Instance();
  ASSERT_NE(tracker, nullptr);
  EXPECT_EQ(tracker->GetNode()->Name(), "__Tracker (Singleton)");
  EXPECT_TRUE(tracker->GetNode()->SurvivesSceneChange());
  EXPECT_EQ(Tracker::Instance(), tracker);
  EXPECT_TRUE(Tracker::IsAwakened());
  rt.Frame();
  EXPECT_TRUE(Tracker::IsStarted());
  Node::Destroy(tracker->GetNode());
  // The frame lets the destruction take effect before the state is read.
  rt.Frame();
  EXPECT_TRUE(Tracker::IsDestroyed());
  EXPECT_EQ(Tracker::Instance(), nullptr) << "never re-created once destroyed";
}

TEST(SceneSingleton, KeepsTheFirstAndRemovesDuplicates) {
  Runtime rt;
  LogCapture log;
  auto* first = rt.CreateRoot("a")->AddComponent<Pair>();
  Node* b = rt.CreateRoot("b");
  auto* quiet = new Pair;  // attached below; the node owns it
  b->AttachDeferred(std::unique_ptr<Component>(quiet));
  // Awake is called by hand on a component attached beforehand, so that PrintTrace can be set on
  // the second duplicate before its Awake decides whether to log.
  Lifecycle::Awake(*quiet);
  EXPECT_TRUE(log.lines.empty()) << "no trace line without PrintTrace";

  Node* c = rt.CreateRoot("c");
  auto* loud = new Pair;
  loud->PrintTrace = true;
  c->AttachDeferred(std::unique_ptr<Component>(loud));
  Lifecycle::Awake(*loud);
  rt.Frame();
  EXPECT_EQ(Pair::Instance(), first);
  EXPECT_EQ(first->awakened, 1);
  EXPECT_EQ(b->GetComponent<Pair>(), nullptr);
  EXPECT_EQ(c->GetComponent<Pair>(), nullptr);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].text.find("[PAIR] a duplicated instance"), std::string::npos) << log.lines[0].text;
  // With position 0, rfind can match nowhere but at the start, so this is a starts-with check.
  EXPECT_EQ(log.lines[0].text.rfind("<b>[", 0), 0u);
}

TEST(MusicController, PlaysOnlyWhileTheSoundSwitchIsOn) {
  Runtime rt;
  Prefs::Install(PreferenceStore::InMemory());
  auto recorder = std::make_unique<RecordingAudioMixer>();
  auto* mixer = recorder.get();
  Services::SetAudio(std::move(recorder));
  MusicController::PlayMusicByName("button", 1, 1);
  ApplicationModel::sound(false);
  MusicController::PlayMusicByName("insert_letter", 1, 1);
  MusicController::PlayMusicByName("no such sound", 1, 1);
  // One entry from three calls: with nothing stored the sound is on, so "button" plays. The other
  // two come after the switch is off, the last with an unknown name as well.
  ASSERT_EQ(mixer->History().size(), 1u);
  EXPECT_EQ(mixer->History()[0].group, "button");
  EXPECT_EQ(Prefs::Store().GetInt("SoundSwitch"), 0);
  Prefs::Store().SetInt("SoundSwitch", 2);
  EXPECT_FALSE(ApplicationModel::sound()) << "only a stored 1 reads true";
  Services::SetAudio(nullptr);
}

TEST(MusicController, PlaylistFadesOutThenStartsAndFadesIn) {
  Runtime rt;
  Prefs::Install(PreferenceStore::InMemory());
  auto recorder = std::make_unique<RecordingAudioMixer>();
  auto* mixer = recorder.get();
  Services::SetAudio(std::move(recorder));
  MusicController::PlaySoundPlayList("home");
  // 1.4 s is still too early and 1.6 s is enough, so the two readings bracket the delayed start.
  rt.AdvanceSeconds(1.4);
  EXPECT_EQ(mixer->Playlist(), "");
  rt.AdvanceSeconds(0.2);
  EXPECT_EQ(mixer->Playlist(), "home");
  MusicController::StopPlayListSound(true);
  rt.AdvanceSeconds(1.1);
  EXPECT_EQ(mixer->Playlist(), "");
  EXPECT_FLOAT_EQ(mixer->PlaylistVolume(), 0);
  Services::SetAudio(nullptr);
}
