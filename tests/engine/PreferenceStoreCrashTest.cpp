#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <random>

#include "tests/engine/PreferenceStoreFixture.h"

using namespace engine;

namespace {

constexpr int kWrites = 10'000;

std::string Key(int round, int i) { return "r" + std::to_string(round) + "/clave ñ " + std::to_string(i); }

// Every type, and values that tell one write from another.
void Write(PreferenceStore& store, int round, int i) {
  switch (i % 3) {
    case 0: store.SetInt(Key(round, i), i * 7 - 5000); break;
    case 1: store.SetFloat(Key(round, i), i + 0.25f); break;
    case 2: store.SetString(Key(round, i), "¿valor? " + std::to_string(i)); break;
  }
}

bool Holds(const PreferenceStore& store, int round, int i) {
  switch (i % 3) {
    case 0: return store.GetInt(Key(round, i), INT32_MIN) == i * 7 - 5000;
    case 1: return store.GetFloat(Key(round, i), -1) == i + 0.25f;
    default: return store.GetString(Key(round, i)) == "¿valor? " + std::to_string(i);
  }
}

// Runs in the child: writes and reports each write that returned, until killed.
[[noreturn]] void WriteAndReport(const std::filesystem::path& file, int round, int report) {
  auto store = PreferenceStore::Open(file);
  if (!store->Persistent()) _exit(2);
  for (int i = 0; i < kWrites; ++i) {
    Write(*store, round, i);
    if (write(report, &i, sizeof i) != sizeof i) _exit(3);
  }
  _exit(0);
}

}  // namespace

TEST_F(PreferenceStoreTest, KilledWriterLosesNoWriteThatReturned) {
  std::random_device seed;
  std::mt19937 random(seed());
  // Kill early enough that the writer, at most a pipe's worth of reports ahead, is still writing.
  std::uniform_int_distribution<int> killAfter(1, kWrites - 2000);
  std::vector<int> acknowledged;

  for (int round = 0; round < 3; ++round) {
    int killAt = killAfter(random);
    SCOPED_TRACE(testing::Message() << "round " << round << ", killed after " << killAt << " reports");
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    fcntl(pipeEnds[1], F_SETPIPE_SZ, 4096);  // keeps the writer close behind the reader
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipeEnds[0]);
      WriteAndReport(File(), round, pipeEnds[1]);
    }
    close(pipeEnds[1]);

    // Reports still in the pipe after the kill were sent by returned writes too.
    int reports = 0, index = 0;
    bool inOrder = true;
    FILE* in = fdopen(pipeEnds[0], "rb");
    while (fread(&index, sizeof index, 1, in) == 1) {
      inOrder = inOrder && index == reports;
      if (++reports == killAt) kill(child, SIGKILL);
    }
    fclose(in);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
    ASSERT_TRUE(inOrder);
    acknowledged.push_back(reports);
  }

  auto store = PreferenceStore::Open(File());
  ASSERT_TRUE(store->Persistent());
  size_t present = 0;
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < kWrites; ++i) {
      bool written = store->HasKey(Key(round, i));
      present += written;
      // A write that returned is there; one cut short is absent or whole.
      if (i < acknowledged[round] || written) {
        ASSERT_TRUE(Holds(*store, round, i)) << "round " << round << " key " << i;
      }
    }
  }
  EXPECT_EQ(store->Keys().size(), present);
  EXPECT_TRUE(errors.empty());
}

// Coins and the key that marks them paid: a process that ends anywhere in a group leaves the
// file with all of its changes or none.
TEST_F(PreferenceStoreTest, AGroupCutShortByAKillLeavesNoneOfItsChanges) {
  {
    auto store = PreferenceStore::Open(File());
    store->SetInt("coins", 100);
  }
  for (bool endsGroup : {false, true}) {
    SCOPED_TRACE(endsGroup ? "killed after the group" : "killed inside the group");
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      auto store = PreferenceStore::Open(File());
      {
        auto group = store->Together();
        store->SetInt("coins", store->GetInt("coins") + 50);
        store->SetInt("claimed", store->GetInt("claimed") + 1);
        if (store->GetInt("coins") != 150) _exit(4);  // seen at once
        if (!endsGroup) raise(SIGKILL);
      }
      raise(SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    auto store = PreferenceStore::Open(File());
    EXPECT_EQ(store->GetInt("coins"), endsGroup ? 150 : 100);
    EXPECT_EQ(store->GetInt("claimed"), endsGroup ? 1 : 0);
  }
}
