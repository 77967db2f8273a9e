/*
 * Runs the package cache against real files in temporary folders. A lookup can end in three ways
 * that the tests keep apart: a package, no package with an empty error for a name that is not
 * served, and no package with a filled error when the file system could not answer. A package
 * carries an open file and a tag, so the tests compare the bytes read through that file and follow
 * the tag while the file on disk is replaced, rewritten or removed.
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

// The bytes a package's open file holds now.
std::string Bytes(const server::Package& package) {
  // pread reads from offset 0 and leaves the descriptor's own position alone, so a package can be
  // read again at any time.
  std::string bytes(package.file->Size(), '\0');
  EXPECT_EQ(::pread(package.file->Fd(), bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
  return bytes;
}

TEST(PackageCache, ServesEveryFileKeepingOnlyItsTag) {
  TempFolder folder;
  for (unsigned i = 0; i < 4; ++i) folder.Write("p" + std::to_string(i), SomeBytes(1000 + i, i));
  folder.Write("empty", "");
  PackageCache cache(folder.path);
  std::string error;
  for (int round = 0; round < 2; ++round) {
    for (unsigned i = 0; i < 4; ++i) {
      auto package = cache.Get("p" + std::to_string(i), error);
      ASSERT_TRUE(package) << error;
      EXPECT_EQ(Bytes(*package), SomeBytes(1000 + i, i));
    }
  }
  auto empty = cache.Get("empty", error);
  ASSERT_TRUE(empty) << error;
  EXPECT_EQ(empty->file->Size(), 0u);
  // Four numbered files and the empty one: the second round over the same names added no tags.
  EXPECT_EQ(cache.TaggedFiles(), 5u);
}

TEST(PackageCache, TagsAChangedFileAgainAndForgetsARemovedOne) {
  TempFolder folder;
  folder.Write("p", SomeBytes(1000, 1));
  PackageCache cache(folder.path);
  std::string error;
  auto first = cache.Get("p", error);
  ASSERT_TRUE(first);

  // Published as a package is: written aside and moved over the old one.
  folder.Write("p.new", SomeBytes(1200, 2));
  // The rename puts another file under the name, while the first package's descriptor still refers
  // to the old one.
  std::filesystem::rename(folder.path / "p.new", folder.path / "p");
  auto second = cache.Get("p", error);
  ASSERT_TRUE(second);
  EXPECT_EQ(Bytes(*second), SomeBytes(1200, 2));
  EXPECT_NE(second->etag, first->etag);
  EXPECT_EQ(Bytes(*first), SomeBytes(1000, 1)) << "a response in flight keeps the bytes it started with";

  // Both contents are 1200 bytes long, so a comparison of sizes alone would miss this change.
  folder.Write("p", SomeBytes(1200, 3));  // rewritten in place, to the same size
  auto third = cache.Get("p", error);
  ASSERT_TRUE(third);
  EXPECT_NE(third->etag, second->etag);

  std::filesystem::remove(folder.path / "p");
  EXPECT_FALSE(cache.Get("p", error));
  EXPECT_EQ(error, "");
  EXPECT_EQ(cache.TaggedFiles(), 0u);
}

TEST(PackageCache, TheTagIsOfTheContent) {
  TempFolder one, other;
  one.Write("p", SomeBytes(500, 3));
  other.Write("q", SomeBytes(500, 3));
  PackageCache a(one.path), b(other.path);
  std::string error;
  auto tag = a.Get("p", error)->etag;
  EXPECT_EQ(tag, b.Get("q", error)->etag);
  // More than two characters means that something stands between the quotes an HTTP entity tag
  // needs.
  EXPECT_TRUE(tag.size() > 2 && tag.front() == '"' && tag.back() == '"') << tag;
}

TEST(PackageCache, ReadsOnlyRegularFilesDirectlyInsideTheFolder) {
  TempFolder outer;
  outer.Write("secret", "outside");
  outer.Write("packages/sub/p", "nested");
  outer.Write("packages/p", "inside");
  PackageCache cache(outer.path / "packages/");  // a trailing separator changes nothing
  std::string error;
  ASSERT_TRUE(cache.Get("p", error));
  for (const char* name : {"../secret", "sub/p", "sub", "", ".", "..", "/etc/passwd", "./p"}) {
    EXPECT_FALSE(cache.Get(name, error)) << name;
    EXPECT_EQ(error, "") << name;
  }
}

// Out of descriptors the server cannot tell whether a package is there: that is an error (500, not
// kept by a CDN), never a missing package (404, kept for a minute). The folder opened before then
// stays open.
TEST(PackageCache, OutOfDescriptorsIsAnErrorNotAMiss) {
  TempFolder folder;
  folder.Write("p", "bytes");
  PackageCache early(folder.path);
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  // open gives the lowest free number. If that is 7, a limit of 7 allows only 0 to 6, so the next
  // open fails while files already open below it stay usable.
  int lowest = ::open("/dev/null", O_RDONLY);  // the next descriptor the process would get
  ::close(lowest);
  rlimit none = saved;
  none.rlim_cur = static_cast<rlim_t>(lowest);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &none), 0);
  std::string packageError, folderError;
  auto package = early.Get("p", packageError);
  PackageCache late(folder.path);
  auto fromLate = late.Get("p", folderError);
  // Restored before the checks, because the last two lookups need descriptors again and so do the
  // tests that follow.
  setrlimit(RLIMIT_NOFILE, &saved);
  EXPECT_FALSE(package);
  EXPECT_FALSE(fromLate);
  EXPECT_NE(packageError.find("cannot read " + (folder.path / "p").string()), std::string::npos) << packageError;
  EXPECT_NE(folderError.find("cannot read " + folder.path.string() + ": "), std::string::npos) << folderError;
  std::string error;
  EXPECT_TRUE(early.Get("p", error)) << "served once descriptors are there again: " << error;
  EXPECT_TRUE(late.Get("p", error)) << error;
}

}  // namespace
