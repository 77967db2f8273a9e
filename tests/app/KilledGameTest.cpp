// The game killed (SIGKILL) at every frame of the moments that pay or spend: a claim's coin
// flight, the level-complete screen, a hint. Whatever the frame, what the restarted game reads
// holds the reward with the mark that it was paid, and the letter with the hint that bought it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/store/PreferenceStore.h"
#include "game/board/SaveData.h"
#include "game/board/Victory.h"
#include "server/TempFolder.h"

namespace fs = std::filesystem;

namespace {

constexpr int kSpread = 6;  // games running at once: each mostly waits on its pipes

// A headless game on its own data folder, fed a script whose answers are read back.
class Game {
 public:
  explicit Game(const fs::path& data) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      close(in[1]);
      close(out[0]);
      int null = open("/dev/null", O_WRONLY);
      dup2(null, 2);
      std::string dir = data.string();
      execl(LUMO_EXE, LUMO_EXE, "--headless", "--script", "-", "--data-dir", dir.c_str(), nullptr);
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    input_ = in[1];
    output_ = out[0];
  }
  ~Game() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (input_ >= 0) close(input_);
    if (output_ >= 0) close(output_);
  }

  void Send(const std::vector<std::string>& lines) {
    std::string text;
    for (auto& line : lines) text += line + "\n";
    sent_ += lines.size();
    if (write(input_, text.data(), text.size()) != ssize_t(text.size())) failed_ = "cannot write the script";
  }
  // Waits for the answers of everything sent; false (with Failure()) on an error or a minute
  // of silence.
  bool Answered() {
    while (answers_.size() < sent_ && failed_.empty()) {
      pollfd ready{output_, POLLIN, 0};
      if (poll(&ready, 1, 60'000) <= 0) return Fail("no answer within a minute");
      char buffer[4096];
      ssize_t got = read(output_, buffer, sizeof buffer);
      if (got <= 0) return Fail("the game ended");
      for (ssize_t i = 0; i < got; ++i) {
        if (buffer[i] != '\n') {
          line_ += buffer[i];
          continue;
        }
        if (line_.starts_with("error")) Fail(line_ + " (answer " + std::to_string(answers_.size() + 1) + ")");
        answers_.push_back(std::exchange(line_, ""));
      }
    }
    return failed_.empty();
  }
  const std::string& Answer(size_t i) const { return answers_.at(i); }
  const std::string& Failure() const { return failed_; }
  void Kill() {
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(std::exchange(pid_, -1), &status, 0);
  }
  // Ends the script as a player closes the game; true when it quit by itself.
  bool Quit() {
    close(std::exchange(input_, -1));
    int status = 0;
    waitpid(std::exchange(pid_, -1), &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

 private:
  bool Fail(std::string why) {
    if (failed_.empty()) failed_ = std::move(why);
    return false;
  }
  pid_t pid_ = -1;
  int input_ = -1, output_ = -1;
  size_t sent_ = 0;
  std::vector<std::string> answers_;
  std::string line_, failed_;
};

const std::string kHome = "Canvas/home/pages/scroll/content/main/";
const std::string kDaily = "Canvas/home/achievements pop/content/daily/rows/";

class KilledGame : public ::testing::Test {
 protected:
  // For each frame count: a fresh game runs the script, then that many frames, and is killed
  // once it has answered. check reads the store it left and says what went wrong, if anything.
  using Check = std::function<std::string(const engine::PreferenceStore&, int frames)>;
  int KillAtEachFrame(const std::vector<std::string>& script, const std::vector<int>& frames, const Check& check) {
    int lost = 0;
    for (size_t first = 0; first < frames.size(); first += kSpread) {
      std::vector<std::unique_ptr<Game>> games;
      std::vector<fs::path> folders;
      for (size_t i = first; i < frames.size() && i < first + kSpread; ++i) {
        folders.push_back(Data(++runs));
        games.push_back(std::make_unique<Game>(folders.back()));
        auto lines = script;
        lines.push_back("frames " + std::to_string(frames[i]));
        games.back()->Send(lines);
      }
      for (size_t i = 0; i < games.size(); ++i) {
        int n = frames[first + i];
        EXPECT_TRUE(games[i]->Answered()) << "killed at frame " << n << ": " << games[i]->Failure();
        games[i]->Kill();
        auto store = engine::PreferenceStore::Open(folders[i] / "prefs.db");
        EXPECT_TRUE(store->Persistent());
        std::string fault = check(*store, n);
        if (!fault.empty()) {
          ++lost;
          ADD_FAILURE() << "killed at frame " << n << ": " << fault;
        }
        ++kills;
      }
    }
    return lost;
  }
  fs::path Data(int run) const { return folder.path / ("data-" + std::to_string(run)); }
  static std::vector<int> Frames(int last, int step = 1) {
    std::vector<int> frames;
    for (int n = 0; n <= last; n += step) frames.push_back(n);
    return frames;
  }

  TempFolder folder;
  int runs = 0, kills = 0;
};

}  // namespace

// A daily task's "Reclamar": its coins fly for about 2.5 s (150 frames).
TEST_F(KilledGame, AClaimKilledAtAnyFrameOfItsFlightKeepsItsCoins) {
  const std::vector<std::string> script = {
      "clock set 2026-03-10T10:00:00+01:00",
      "set-pref game_diamond int 1000",
      "wait 3",
      "tap \"" + kHome + "achievement btn\"",
      "wait 0.5",
      "tap \"" + kDaily + "task 1/claim\"",
  };
  int lost = KillAtEachFrame(script, Frames(160), [](const engine::PreferenceStore& store, int) -> std::string {
    int coins = store.GetInt("game_diamond"), claimed = store.GetInt("task_claimed_2026-3-10-1");
    if (claimed == 1 && coins == 1020) return "";
    return "claimed " + std::to_string(claimed) + " with " + std::to_string(coins) + " coins";
  });
  EXPECT_EQ(lost, 0) << "of " << kills << " kills";
  EXPECT_GE(kills, 150);
}

// Level 1 solved: the check, the level-complete screen, "Siguiente" and its coin flight.
TEST_F(KilledGame, ALevelKilledAtAnyFrameOfItsCompletionHasItsRewardIfItCountsAsPassed) {
  const int32_t reward = game::Victory::BaseCoins(game::GameType::Main, "", 0);
  auto check = [reward](const engine::PreferenceStore& store, int) -> std::string {
    bool passed = store.GetInt("current_levelid", 1) == 2 && store.HasKey("game_level_passed_1");
    int coins = store.GetInt("game_diamond");
    if (coins == (passed ? 1000 + reward : 1000)) return "";
    return std::string(passed ? "passed" : "not passed") + " with " + std::to_string(coins) + " coins";
  };
  std::vector<std::string> script = {
      "set-pref game_diamond int 1000",
      "wait 2",
      "tap \"" + kHome + "play btn\"",
      "wait 2.5",
      "board tap-tile 0",
      "board tap-slot 0",
      "type gato",
  };
  int lost = KillAtEachFrame(script, Frames(240, 3), check);
  script.insert(script.end(), {"wait 4", "tap \"Canvas/victory/content/next btn\""});
  lost += KillAtEachFrame(script, Frames(180, 3), check);
  EXPECT_EQ(lost, 0) << "of " << kills << " kills";
}

// A hint, free or bought for 80 coins, then the game killed, or closed without the return
// button: the level opens again with the letter it revealed.
TEST_F(KilledGame, AHintIsKeptWithTheLetterItRevealed) {
  auto script = [](bool bought) {
    return std::vector<std::string>{
        "set-pref game_diamond int 1000",        "set-pref hint_count int " + std::string(bought ? "0" : "2"),
        "set-pref current_levelid int 5",        "wait 2",
        "tap \"" + kHome + "play btn\"",         "wait 2.5",
        "tap \"Canvas/board/letters/hint btn\"",
    };
  };
  auto check = [](bool bought) {
    return [bought](const engine::PreferenceStore& store, int) -> std::string {
      bool paid = bought ? store.GetInt("game_diamond") == 920 : store.GetInt("hint_count") == 1;
      auto board = game::SaveData::Parse(store.GetString("game_saved_data_5"));
      int fixed = 0;
      if (board)
        for (auto& slot : board->solutionLetters) fixed += slot.isFixed;
      if (paid && fixed == 1) return "";
      return std::string(paid ? "paid" : "not paid") + " with " + std::to_string(fixed) + " letters revealed";
    };
  };
  int lost = 0;
  for (bool bought : {false, true}) lost += KillAtEachFrame(script(bought), Frames(40, 2), check(bought));
  EXPECT_EQ(lost, 0) << "of " << kills << " kills";

  // Closed as a player closes it, then opened again.
  fs::path data = Data(++runs);
  {
    Game game(data);
    game.Send(script(true));
    ASSERT_TRUE(game.Answered()) << game.Failure();
    EXPECT_TRUE(game.Quit());
  }
  Game again(data);
  again.Send({"wait 2", "tap \"" + kHome + "play btn\"", "wait 2.5", "board answer", "pref game_diamond"});
  ASSERT_TRUE(again.Answered()) << again.Failure();
  EXPECT_EQ(std::count(again.Answer(3).begin(), again.Answer(3).end(), '_'), 3) << again.Answer(3);
  EXPECT_EQ(again.Answer(4), "920");
}
