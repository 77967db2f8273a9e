// The lumo program as a player or a level designer starts it: a real process on a data folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "content/ZipWriter.h"

namespace fs = std::filesystem;

namespace {

// What a finished process left behind; the exit code stays -1 if a signal ended it.
struct Ran {
  int exitCode = -1;
  std::string errors;  // standard error
};

// Gives each test its own temporary folder. The data folder inside it is named but not created, so
// a test can tell whether lumo wrote there.
class LumoProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so the string must be writable and holds the
    // real path afterwards.
    std::string pattern = (fs::temp_directory_path() / "lumo-process-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    data = folder / "data";
  }
  void TearDown() override { fs::remove_all(folder); }

  // Starts lumo with the arguments; `script` goes to its standard input, which stays open (the
  // driver waits on it) until Finish.
  pid_t Start(std::vector<std::string> args, const std::string& script, bool keepOpen = false) {
    int in[2];
    EXPECT_EQ(pipe(in), 0);
    std::string errFile = (folder / ("stderr-" + std::to_string(++runs))).string();
    pid_t pid = fork();
    if (pid == 0) {
      dup2(in[0], 0);
      // If the child kept this write end, lumo would hold its own input open and never see it end.
      close(in[1]);
      // Errors go to a file, so a long message cannot fill a pipe and block lumo while nobody
      // reads.
      int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(err, 2);
      int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      std::vector<char*> argv{const_cast<char*>(LUMO_EXE)};
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(LUMO_EXE, argv.data());
      // Reached only if execv failed. _exit leaves at once without running the test program's exit
      // handlers in the child, and 127 stands apart from lumo's own 0 and 1.
      _exit(127);
    }
    close(in[0]);
    EXPECT_EQ(write(in[1], script.data(), script.size()), ssize_t(script.size()));
    if (keepOpen) {
      openInput = in[1];
    } else {
      close(in[1]);
    }
    errFiles[pid] = errFile;
    return pid;
  }
  Ran Finish(pid_t pid) {
    // Ending the input lets a waiting lumo finish, so this has to come before waitpid, which would
    // otherwise block for good. The exchange resets the field so that the descriptor is closed
    // just once.
    if (openInput >= 0) close(std::exchange(openInput, -1));
    int status = 0;
    waitpid(pid, &status, 0);
    std::ifstream err(errFiles[pid]);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, {std::istreambuf_iterator<char>(err), {}}};
  }
  Ran Lumo(std::vector<std::string> args, const std::string& script = "") {
    args.insert(args.begin(), {"--headless", "--script", "-"});
    return Finish(Start(args, script));
  }
  // Waits until some process holds the data folder's lock.
  bool LockHeld() {
    // Polls up to 500 times, 20 ms apart, so it gives up after about 10 seconds.
    for (int i = 0; i < 500; ++i) {
      int fd = open((data / "lumo.lock").c_str(), O_RDONLY);
      if (fd >= 0) {
        // The lock is asked for without waiting, so a refusal means another process has it. If it
        // is granted, closing the descriptor gives it back at once.
        bool held = flock(fd, LOCK_EX | LOCK_NB) != 0;
        close(fd);
        if (held) return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  // Writes a level package with a single "Data" record. The solution is pasted into the JSON
  // unescaped, so it must not contain quotes or backslashes.
  std::string Package(const std::string& solution) {
    fs::path file = folder / ("level-" + std::to_string(++runs) + ".zip");
    ZipEntries entries{{"Data", R"({"id":"x","solution":")" + solution + R"(","difficulty":"","imageid":""})"}};
    auto bytes = WriteZip(entries, ZIP_CM_STORE);
    // The unnamed stream closes at the end of this statement, so the file is complete before its
    // path is handed out.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return file.string();
  }

  fs::path folder, data;
  int runs = 0;
  int openInput = -1;
  std::map<pid_t, std::string> errFiles;
};

}  // namespace

TEST_F(LumoProcess, ASecondCopySaysLumoIsRunningAndQuitsWithoutTouchingTheStore) {
  ASSERT_EQ(Lumo({"--data-dir", data.string()}, "set-pref current_levelid int 57\n").exitCode, 0);
  pid_t first = Start({"--headless", "--data-dir", data.string(), "--script", "-"}, "", true);
  // Without this wait the second copy might start first and take the lock itself.
  ASSERT_TRUE(LockHeld());
  // Finishing this copy also closes the first one's input, but this process inherited that pipe
  // end, so the first copy sees its input end only after this one is gone.
  Ran second = Lumo({"--data-dir", data.string()}, "set-pref current_levelid int 1\n");
  EXPECT_EQ(second.exitCode, 1);
  EXPECT_NE(second.errors.find("Lumo ya se está ejecutando"), std::string::npos) << second.errors;
  EXPECT_EQ(Finish(first).exitCode, 0);
  // A third run reads the store back: 57 survived, so the second copy's 1 was never written.
  Ran check = Lumo({"--data-dir", data.string()}, "expect pref current_levelid 57\n");
  EXPECT_EQ(check.exitCode, 0) << check.errors;
}

TEST_F(LumoProcess, AStoreThatCannotBeOpenedIsSaidBeforePlayAndLeftAsItIs) {
  // A folder in the place of the database file makes opening fail, and the checks below show that
  // it is neither replaced nor filled.
  fs::create_directories(data / "prefs.db");  // no file can be opened there
  Ran run = Lumo({"--data-dir", data.string()}, "set-pref coins int 5\n");
  EXPECT_EQ(run.exitCode, 0) << "a headless run goes on, saving nothing";
  EXPECT_NE(run.errors.find("No se puede abrir tu progreso guardado"), std::string::npos) << run.errors;
  EXPECT_TRUE(fs::is_directory(data / "prefs.db"));
  EXPECT_TRUE(fs::is_empty(data / "prefs.db"));
}

TEST_F(LumoProcess, APreviewPlaysOnATemporaryStoreAndLeavesThePlayersDataAlone) {
  const std::string gato = (fs::path(LUMO_TEST_FIXTURES) / "packages" / "gato.zip").string();
  // Typing the answer completes level 5 and moves the counter to 6, so the preview has a working
  // store, just not the player's.
  Ran run = Lumo({"--data-dir", data.string(), "--preview-package", gato},
                 "set-pref current_levelid int 5\nwait 1\ntype gato\nwait 0.5\nexpect pref current_levelid 6\n"
                 "key backspace\nwait 2\n");
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_FALSE(fs::exists(data)) << "nothing is written to the player's folder";
}

TEST_F(LumoProcess, APreviewOfARecordThatCannotMakeABoardIsRefusedWithExitCodeOne) {
  // No letters, 13 letters for 12 tiles, lower case, and a space: each of these is refused before
  // play.
  for (const char* solution : {"", "ABCDEFGHIJKLM", "gato", "GA TO"}) {
    SCOPED_TRACE(solution);
    Ran run = Lumo({"--data-dir", data.string(), "--preview-package", Package(solution)}, "wait 1\n");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.errors.find("cannot make a board"), std::string::npos) << run.errors;
  }
}
