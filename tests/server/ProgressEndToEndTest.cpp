/*
 * Moves a player's progress between two data folders through a real server on the local machine.
 * The fixture's tests drive the pop-up in this process, tapping nodes and running frames until the
 * answer is in; the later ones start the game as a separate process with a script and read what it
 * prints. Both ways use the fixture's server and its port. Preferences, audio and settings are
 * global to the process, so the fixture installs them for each test and clears them at the end,
 * and one device's store is installed at a time.
 */
#include <gtest/gtest.h>
#include <stdio.h>

#include <memory>
#include <mutex>
#include <regex>
#include <string>
#include <thread>

#include "engine/core/Settings.h"
#include "engine/net/Http.h"
#include "engine/scene/Layout.h"
#include "engine/scene/Runtime.h"
#include "engine/store/Prefs.h"
#include "engine/ui/Text.h"
#include "game/settings/ProgressTransfer.h"
#include "game/settings/ProgressTransferPopController.h"
#include "server/TempFolder.h"
#include "support/HeadlessGame.h"
#include "tools/lumo-server/ContentServer.h"
#include "tools/lumo-server/ProgressTransfers.h"

namespace {

// Everything of a player that travels, of every kind of key.
void PlaySomeWhile(engine::PreferenceStore& store) {
  store.SetInt("game_diamond", 2345);
  store.SetInt("hint_count", 0);
  store.SetInt("delete_count", 5);
  store.SetInt("current_levelid", 131);
  for (int level = 1; level < 131; ++level) store.SetInt("game_level_passed_" + std::to_string(level), 1);
  store.SetInt("tutor1_finished", 1);
  store.SetInt("tutor4_finished", 1);
  store.SetInt("SoundSwitch", 0);
  // The first test's confirmation text counts one completed day for the dated keys set here.
  store.SetInt("game_level_passed_20260301-1", 1);
  store.SetInt("game_level_passed_20260301-2", 1);
  store.SetInt("daily_date_unlocked_20260220", 1);
  store.SetInt("gift_claimed_2026-03-0", 1);
  store.SetInt("task_count_2026-3-1-4", 3);
  store.SetInt("task_claimed_2_1", 1);
  store.SetInt("variant_name", 1);
  store.SetString("game_saved_data_131", R"({"letters":[{"index":3}]})");
  store.SetInt("player_first_open_event", 1);  // the device's own
}

// The "Transferir progreso" pop-up of two devices (two data folders) against lumo-server on
// 127.0.0.1.
class ProgressEndToEndTest : public ::testing::Test {
 protected:
  // The order matters: the records come before the transfers that use them, and the routes are
  // added before the server starts. Port 0 lets the system choose, so the address can be put in
  // the settings only after Start. Failures are EXPECTs because a constructor cannot use the fatal
  // assertions, which return.
  ProgressEndToEndTest() {
    StartHeadlessGame();
    sounds = RecordSounds();
    std::string error;
    records = server::OpenSqliteRecords(data.path / "server", error);
    EXPECT_NE(records, nullptr) << error;
    transfers = std::make_unique<server::ProgressTransfers>(records, server::ProgressTransfers::Options{}, nullptr);
    contentServer = std::make_unique<server::ContentServer>(server::ContentServer::Options{.dir = data.path, .port = 0},
                                                            [this](std::string_view line) {
                                                              std::lock_guard lock(logMutex);
                                                              log += std::string(line) + '\n';
                                                            });
    transfers->Serve(*contentServer);
    EXPECT_TRUE(contentServer->Start());
    engine::Settings::Current().Override("progress.server",
                                         "http://127.0.0.1:" + std::to_string(contentServer->Port()) + "/");
    rt.SetResourceRoot(LUMO_RESOURCE_DIR);
    canvas = engine::Layouts::Build({{"name", "Canvas"}, {"components", {{{"type", "Canvas"}}}}}, nullptr);
    pop = engine::Layouts::Instantiate("progress_pop", canvas);
  }
  // The server stops first, since its handlers use the transfers and its log callback writes to
  // this object. The rest clears the globals, so that the next test does not find this one's
  // store, mixer or server address.
  ~ProgressEndToEndTest() override {
    contentServer->Stop();
    engine::Prefs::Install(nullptr);
    engine::Services::SetAudio(nullptr);
    engine::Settings::Current().LoadJson(nlohmann::json::object());
  }

  // The device whose data folder is named, as the game opens it.
  engine::PreferenceStore& Device(const std::string& name) {
    engine::Prefs::Install(nullptr);  // lets go of the other device's file first
    engine::Prefs::Install(engine::PreferenceStore::Open(data.path / name / "prefs.db"));
    return engine::Prefs::Store();
  }
  void Open() {
    game::ProgressTransferPopController::Show();
    rt.AdvanceSeconds(0.3);
  }
  void Close() {
    Tap("content/close");
    rt.AdvanceSeconds(0.3);
  }
  void Tap(const std::string& path) {
    // A failed ASSERT leaves only this helper; the test that called it goes on.
    ASSERT_TRUE(rt.GetInput().TapNode(pop->Find(path))) << path;
    rt.Frame();
  }
  std::string Shown(const std::string& path) { return pop->Find(path)->GetComponent<engine::Text>()->GetText(); }
  bool Active(const std::string& path) { return pop->Find(path)->ActiveInHierarchy(); }
  // Frames until the server's answer has arrived and been shown.
  void AwaitAnswer() {
    // At least two frames run even when nothing is in flight, so a request that starts a frame
    // after the tap is still waited for. The upper bound ends the loop if no answer ever comes.
    for (int i = 0; i < 100000 && (engine::HttpInFlight() > 0 || i < 2); ++i) {
      rt.Frame();
      std::this_thread::yield();
    }
    rt.Frame();
  }

  // Held while the server's callback appends to log. The test that reads log stops the server
  // first and so needs no lock. Members are destroyed in reverse order, so the mutex, the log and
  // the data folder outlive the server, and the server goes before the transfers and records it
  // uses.
  std::mutex logMutex;
  std::string log;  // the server's log lines
  TempFolder data;
  engine::Runtime rt;
  engine::RecordingAudioMixer* sounds = nullptr;
  std::shared_ptr<server::Records> records;
  std::unique_ptr<server::ProgressTransfers> transfers;
  std::unique_ptr<server::ContentServer> contentServer;
  engine::Node* canvas = nullptr;
  engine::Node* pop = nullptr;
};

TEST_F(ProgressEndToEndTest, APlayersWholeProgressMovesToAnotherDeviceWithItsCode) {
  PlaySomeWhile(Device("phone"));
  // Collected while the phone's store is installed; after the next Device call Prefs::Store() is
  // the tablet's.
  auto travelled = game::ProgressTransfer::Collect(engine::Prefs::Store());
  Open();
  EXPECT_TRUE(Active("content/get"));
  EXPECT_TRUE(Active("content/enter"));
  Tap("content/get");
  AwaitAnswer();
  std::string code = Shown("content/code");
  ASSERT_TRUE(std::regex_match(code, std::regex("[2-9A-HJ-NP-Z]{5}-[2-9A-HJ-NP-Z]{5}")))
      << code << Shown("content/info");
  Close();

  engine::PreferenceStore& tablet = Device("tablet");
  // These values must show up in the confirmation text and then be replaced, except
  // uac_open_times, which stays.
  tablet.SetInt("game_diamond", 80);
  tablet.SetInt("game_level_passed_1", 1);
  tablet.SetInt("uac_open_times", 3);
  Open();
  Tap("content/enter");
  EXPECT_EQ(Shown("content/code"), "·····-·····");
  // With the code K7M2P-QX9RT this types 0K7M2, which leaves K7M2. Backspace takes the 2 away, and
  // the text from index 3, 2P-QX9RT, completes the code; its dash is no symbol either.
  rt.GetInput().TypeText("0" + code.substr(0, 4));  // what is no symbol of a code is left out
  rt.Frame();
  rt.GetInput().PressKey(engine::Key::Backspace);
  rt.GetInput().TypeText(code.substr(3));
  rt.Frame();
  EXPECT_EQ(Shown("content/code"), code);
  // The first tap on ok fetches the document and only asks. The second one replaces the progress,
  // and its result shows without another wait for the server.
  Tap("content/ok");
  AwaitAnswer();
  EXPECT_EQ(Shown("content/info"),
            "Este dispositivo (nivel 1, 80 monedas y 0 días completados) pasará a tener el progreso del código "
            "(nivel 131, 2345 monedas y 1 día completado). El progreso actual se perderá. ¿Continuar?");
  EXPECT_EQ(Shown("content/ok/label"), "Reemplazar");
  EXPECT_EQ(engine::Prefs::Store().GetInt("game_diamond"), 80) << "nothing changes before the player accepts";
  Tap("content/ok");
  EXPECT_EQ(Shown("content/info"), "¡Listo! Este dispositivo tiene ahora el progreso transferido.");

  // Every key equal, on the tablet's disk; its own keys stay its own.
  auto& moved = Device("tablet");
  EXPECT_EQ(game::ProgressTransfer::Collect(moved).ints, travelled.ints);
  EXPECT_EQ(game::ProgressTransfer::Collect(moved).strings, travelled.strings);
  // The phone never had this key, so the equal ints above also prove that Collect leaves it out.
  // The phone's first-open mark did not arrive either.
  EXPECT_EQ(moved.GetInt("uac_open_times"), 3);
  EXPECT_FALSE(moved.HasKey("player_first_open_event"));

  contentServer->Stop();  // every line written
  // The dash is at index 5, so this joins the two groups; the log is searched for the code in both
  // forms.
  std::string compact = code.substr(0, 5) + code.substr(6);
  EXPECT_EQ(log.find(compact), std::string::npos) << "the server's log never shows a code:\n" << log;
  EXPECT_EQ(log.find(code), std::string::npos) << log;
  // Shows that the request was logged, with the code masked, so the two searches above did not
  // pass on an empty log.
  EXPECT_NE(log.find("GET /progress/*** 200 "), std::string::npos) << log;
}

TEST_F(ProgressEndToEndTest, NoServerOrAWrongCodeSaysSoAndChangesNothing) {
  engine::PreferenceStore& device = Device("phone");
  device.SetInt("game_diamond", 700);
  Open();
  Tap("content/enter");
  // Each character is a valid symbol, so the code is complete and it is the server that does not
  // know it.
  rt.GetInput().TypeText("ABCDE-FGHJK");
  rt.Frame();
  Tap("content/ok");
  AwaitAnswer();
  EXPECT_EQ(Shown("content/info"), "Ese código no existe, ya se usó o caducó. Tu progreso no ha cambiado.");
  EXPECT_TRUE(Active("content/ok")) << "the player may type it again";

  contentServer->Stop();
  Tap("content/cancel");
  Tap("content/get");
  AwaitAnswer();
  EXPECT_EQ(Shown("content/info"),
            "No se pudo conectar con el servidor. Comprueba tu conexión a internet. Tu progreso no ha cambiado.");
  EXPECT_EQ(Shown("content/code"), "");
  EXPECT_EQ(device.GetInt("game_diamond"), 700);
  // A failed attempt leaves no new key behind, not even one that records the attempt.
  EXPECT_EQ(device.Keys(), std::vector<std::string>{"game_diamond"});
}

// The game itself on two data folders, headless or in its window (on SDL's dummy video driver), driven by a
// script against lumo-server.
std::string RunGame(const std::filesystem::path& dataDir, int port, const std::string& script, bool window = false) {
  // The script's folder must last until pclose returns, as the game reads the script from it; it
  // goes when this function ends.
  TempFolder scripts;
  scripts.Write("script.lumo", script);
  // The shell runs this line, so the paths are quoted. Error output is dropped, which leaves only
  // standard output to compare.
  std::string command = std::string(window ? "SDL_VIDEODRIVER=dummy " : "") + LUMO_EXE + (window ? "" : " --headless") +
                        " --data-dir '" + dataDir.string() +
                        "' --set progress.server=http://127.0.0.1:" + std::to_string(port) + "/ --script '" +
                        (scripts.path / "script.lumo").string() + "' 2>/dev/null";
  std::string out;
  FILE* game = popen(command.c_str(), "r");
  char buffer[4096];
  while (size_t n = fread(buffer, 1, sizeof buffer, game)) out.append(buffer, n);
  // pclose waits for the game to end, so its data folder is free to be opened afterwards. Anything
  // but exit status 0 fails the test and prints the output.
  EXPECT_EQ(pclose(game), 0) << out;
  return out;
}

TEST_F(ProgressEndToEndTest, TheHeadlessDriverExportsOnOneDataFolderAndImportsOnAnother) {
  std::string exported = RunGame(data.path / "one", contentServer->Port(),
                                 "frames 3\nset-pref game_diamond int 4321\nset-pref current_levelid int 57\n"
                                 "set-pref game_saved_data_57 string \"{}\"\nprogress export\n");
  // The match points into exported, which therefore has to stay alive as long as code is used.
  std::smatch code;
  ASSERT_TRUE(std::regex_search(exported, code, std::regex("([2-9A-HJ-NP-Z]{5}-[2-9A-HJ-NP-Z]{5})\n$"))) << exported;
  // The same code is imported twice. The first import prints ok; the second finds the code spent,
  // and the two values printed after it show that the refusal changed nothing.
  std::string imported = RunGame(data.path / "two", contentServer->Port(),
                                 "frames 3\nprogress import " + code[1].str() + "\nprogress import " + code[1].str() +
                                     "\npref game_diamond\npref current_levelid\n");
  EXPECT_TRUE(
      imported.ends_with("ok\nEse código no existe, ya se usó o caducó. Tu progreso no ha cambiado.\n4321\n57\n"))
      << imported;
  // The game kept its preferences under the same folder names that Device uses, so the fixture can
  // open both stores once the processes have ended.
  Device("one");
  auto before = game::ProgressTransfer::Collect(engine::Prefs::Store());
  EXPECT_EQ(game::ProgressTransfer::Collect(Device("two")).ints, before.ints);
  EXPECT_EQ(game::ProgressTransfer::Collect(Device("two")).strings, before.strings);
}

// In the window, as a player does it: the settings, "Transferir progreso", the code read off one
// screen and typed on the other.
TEST_F(ProgressEndToEndTest, InTheWindowThePopUpMovesTheProgressBetweenDataFolders) {
  // A path prefix for the script, hiding the fixture's node of the same name.
  const std::string pop = "Canvas/home/progress pop/content/";
  const std::string open =
      "wait 4\ntap \"Canvas/home/header/setting btn\"\nwait 1\ntap \"Canvas/home/settings pop/content/transfer\"\n"
      "wait 1\n";
  // A script cannot call AwaitAnswer, so it runs 120 frames to let the answer arrive before it
  // reads the code.
  std::string shown = RunGame(data.path / "one", contentServer->Port(),
                              "wait 1\nset-pref game_diamond int 1234\nset-pref current_levelid int 77\n" + open +
                                  "tap \"" + pop + "get\"\nframes 120\ntext \"" + pop + "code\"\n",
                              true);
  std::smatch code;
  ASSERT_TRUE(std::regex_search(shown, code, std::regex("([2-9A-HJ-NP-Z]{5}-[2-9A-HJ-NP-Z]{5})\n$"))) << shown;
  std::string typed;
  // One type command for each character, the dash included: eleven for a code.
  for (char c : code[1].str()) typed += std::string("type ") + c + "\n";
  std::string moved =
      RunGame(data.path / "two", contentServer->Port(),
              open + "tap \"" + pop + "enter\"\nframes 2\n" + typed + "tap \"" + pop + "ok\"\nframes 120\ntext \"" +
                  pop + "ok/label\"\ntap \"" + pop + "ok\"\nframes 2\npref game_diamond\npref current_levelid\n",
              true);
  // The last five lines are the button's label, ok for the tap, ok for the two frames, and the two
  // values. The label shows that the document had arrived and the pop-up was asking before the tap
  // that accepts it.
  EXPECT_TRUE(moved.ends_with("Reemplazar\nok\nok\n1234\n77\n")) << moved;
  Device("one");
  auto before = game::ProgressTransfer::Collect(engine::Prefs::Store());
  EXPECT_EQ(game::ProgressTransfer::Collect(Device("two")).ints, before.ints);
}

}  // namespace
