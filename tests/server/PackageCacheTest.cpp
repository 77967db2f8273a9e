/*
 * Checks the server's in-memory package cache against real files in a temporary folder. Get
 * returns a shared package with its bytes and tag, or null, and then the error text tells the two
 * kinds of null apart: empty for a file that is not there or not allowed, filled when reading
 * failed. The tests change, remove and hide files between calls, so they also pin down that the
 * cache notices what happens on disk.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <string>

#include "server/TempFolder.h"
#include "tools/lumo-server/PackageCache.h"

using server::PackageCache;

namespace {

TEST(PackageCache, StaysWithinItsBudgetAndServesEveryFile) {
  TempFolder folder;
  for (unsigned i = 0; i < 4; ++i) folder.Write("p" + std::to_string(i), SomeBytes(1000, i));
  folder.Write("big", SomeBytes(3000, 9));
  PackageCache cache(folder.path, 2500);
  std::string error;
  // Two files of 1000 bytes fit into 2500, four do not, so the second round asks for files that
  // had to be dropped and must get the same bytes again.
  for (int round = 0; round < 2; ++round) {
    for (unsigned i = 0; i < 4; ++i) {
      auto package = cache.Get("p" + std::to_string(i), error);
      ASSERT_NE(package, nullptr) << error;
      EXPECT_EQ(package->bytes, SomeBytes(1000, i));
      EXPECT_LE(cache.CachedBytes(), 2500u);
    }
  }
  size_t before = cache.CachedBytes();
  auto big = cache.Get("big", error);  // larger than the whole budget: served, not kept
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(big->bytes, SomeBytes(3000, 9));
  EXPECT_EQ(cache.CachedBytes(), before);
}

TEST(PackageCache, ReadsAChangedFileAgainAndForgetsARemovedOne) {
  TempFolder folder;
  folder.Write("p", SomeBytes(1000, 1));
  PackageCache cache(folder.path, 1 << 20);
  std::string error;
  auto first = cache.Get("p", error);
  ASSERT_NE(first, nullptr);

  // Length and content both change, so the difference does not lie in the file's time stamp alone.
  folder.Write("p", SomeBytes(1200, 2));
  auto second = cache.Get("p", error);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->bytes, SomeBytes(1200, 2));
  EXPECT_NE(second->etag, first->etag);
  EXPECT_EQ(first->bytes, SomeBytes(1000, 1)) << "a response in flight keeps the bytes it started with";

  std::filesystem::remove(folder.path / "p");
  EXPECT_EQ(cache.Get("p", error), nullptr);
  // An empty error marks a missing file, as opposed to one that could not be read.
  EXPECT_EQ(error, "");
  EXPECT_EQ(cache.CachedBytes(), 0u);
}

// Folder and file name differ and only the 500 bytes agree, so equal tags cannot come from the
// path.
TEST(PackageCache, TheTagIsOfTheContent) {
  TempFolder one, other;
  one.Write("p", SomeBytes(500, 3));
  other.Write("q", SomeBytes(500, 3));
  PackageCache a(one.path, 1 << 20), b(other.path, 1 << 20);
  std::string error;
  auto tag = a.Get("p", error)->etag;
  EXPECT_EQ(tag, b.Get("q", error)->etag);
  EXPECT_TRUE(tag.size() > 2 && tag.front() == '"' && tag.back() == '"') << tag;
}

TEST(PackageCache, ReadsOnlyRegularFilesDirectlyInsideTheFolder) {
  TempFolder outer;
  outer.Write("secret", "outside");
  outer.Write("packages/sub/p", "nested");
  outer.Write("packages/p", "inside");
  PackageCache cache(outer.path / "packages/", 1 << 20);  // a trailing separator changes nothing
  std::string error;
  ASSERT_NE(cache.Get("p", error), nullptr);
  // The last name would lead to the very file that p serves, and is refused all the same: a name
  // has to be a plain entry of the folder.
  for (const char* name : {"../secret", "sub/p", "sub", "", ".", "..", "/etc/passwd", "./p"}) {
    EXPECT_EQ(cache.Get(name, error), nullptr) << name;
    EXPECT_EQ(error, "") << name;
  }
}

// Out of descriptors the server cannot tell whether a package is there: that is an error (500, not
// kept by a CDN), never a missing package (404, kept for a minute). The folder opened before then
// stays open.
TEST(PackageCache, OutOfDescriptorsIsAnErrorNotAMiss) {
  TempFolder folder;
  folder.Write("p", "bytes");
  PackageCache early(folder.path, 1 << 20);
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  // POSIX gives out the lowest free number, so every smaller one is in use.
  int lowest = ::open("/dev/null", O_RDONLY);  // the next descriptor the process would get
  ::close(lowest);
  // Only the soft limit drops, so the process may raise it again. With the limit at lowest no new
  // descriptor can be had, while those already open keep working.
  rlimit none = saved;
  none.rlim_cur = static_cast<rlim_t>(lowest);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &none), 0);
  std::string packageError, folderError;
  auto package = early.Get("p", packageError);
  PackageCache late(folder.path, 1 << 20);
  auto fromLate = late.Get("p", folderError);
  // Restored before the first check, so that a failing one cannot leave the process without
  // descriptors.
  setrlimit(RLIMIT_NOFILE, &saved);
  EXPECT_EQ(package, nullptr);
  EXPECT_EQ(fromLate, nullptr);
  // The early cache has its folder open and fails on the file, the late one fails on the folder
  // itself, and each error names what it could not read.
  EXPECT_NE(packageError.find("cannot read " + (folder.path / "p").string()), std::string::npos) << packageError;
  EXPECT_NE(folderError.find("cannot read " + folder.path.string() + ": "), std::string::npos) << folderError;
  std::string error;
  EXPECT_NE(early.Get("p", error), nullptr) << "served once descriptors are there again: " << error;
  EXPECT_NE(late.Get("p", error), nullptr) << error;
}

}  // namespace
