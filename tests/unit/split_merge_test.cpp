// Cutting files into parts and joining them: part names, counting on, the copy into parts on real
// temporary files, and the check of the parts before a merge.
#include "fileops/split_merge.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace vp::split {
namespace {

namespace fs = std::filesystem;

// The null device accepts every byte, so a hook can hand out parts that are written nowhere.
zip::File NullFile() {
#ifdef _WIN32
  return zip::File::Open("NUL", "wb");
#else
  return zip::File::Open("/dev/null", "wb");
#endif
}

TEST(SplitNames, PartsCountedAndProposed) {
  // Everything from the first dot is replaced by the three-digit number: "my.data.zip" gives
  // "my.003". A name without a dot has the number appended, and true adds ".exe".
  EXPECT_EQ(PartName("data.zip", 1, false), "data.001");
  EXPECT_EQ(PartName("data.zip", 12, true), "data.012");
  EXPECT_EQ(PartName("data.zip", 1, true), "data.001.exe");
  EXPECT_EQ(PartName("my.data.zip", 3, false), "my.003");
  EXPECT_EQ(PartName("readme", 2, false), "readme.002");

  struct Case {
    const char* from;
    const char* to;
  } counts[] = {{"data.001", "data.002"},
                {"data.009", "data.010"},
                {"data.099", "data.100"},
                {"data.999", "data.000"},
                {"data.000", "data.000"},
                {"data.zip", "data.zip"},
                {"d1", "d1"},
                {"x.0a1", "x.0a1"}};
  // A three-digit numeric extension counts on with carry, and 999 wraps to 000. The cases 000,
  // zip, 0a1 and a name without a dot come back unchanged.
  for (const Case& c : counts) EXPECT_EQ(CountOn(c.from), c.to) << c.from;

  EXPECT_EQ(FirstComponentFor("data.zip"), "data.001");
  // A name without a dot comes back as it was given.
  EXPECT_EQ(FirstComponentFor("ab"), "ab");

  // The first bytes choose the extension: this signature gives .zip, "MZ" gives .exe and sets
  // program, and other content drops the extension.
  MergedProposal zip = ProposeMergedName("data.001", "PK\x03\x04");
  EXPECT_EQ(zip.name, "data.zip");
  EXPECT_FALSE(zip.program);
  MergedProposal exe = ProposeMergedName("data.001.exe", "MZ\x90");
  EXPECT_EQ(exe.name, "data.exe");
  EXPECT_TRUE(exe.program);
  EXPECT_EQ(ProposeMergedName("notes.001", "hello").name, "notes");
}

class SplitFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The name joins the run's seed and the test name. Any leftover directory is removed first so
    // old parts cannot satisfy the checks, and TearDown removes it again.
    dir_ =
        fs::temp_directory_path() / ("vp_split_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                     "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Make(const std::string& name, size_t size) {
    std::string data(size, '\0');
    // A fixed seed of 7 gives every file of the same size the same content.
    std::mt19937 rng(7);
    for (char& c : data) c = char(rng());
    std::ofstream(dir_ / name, std::ios::binary).write(data.data(), std::streamsize(data.size()));
    return data;
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  std::string Read(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // Splits `name` into parts named by PartName and returns the result.
  SplitResult Split(const std::string& name, uint64_t part_size, std::function<bool(uint64_t)> after = {}) {
    zip::File src = zip::File::Open(Path(name), "rb");
    EXPECT_TRUE(src);
    SplitHooks hooks;
    hooks.open_part = [&](int n) -> std::optional<zip::File> {
      return zip::File::Open(Path(PartName(name, n, false)), "wb");
    };
    hooks.after_write = std::move(after);
    std::vector<char> buffer;
    return SplitFile(src, part_size, buffer, hooks);
  }

  fs::path dir_;
};

TEST_F(SplitFiles, PartsHaveThePartSizeAndJoinToTheSource) {
  struct Case {
    size_t size;
    std::vector<size_t> parts;
  } cases[] = {
      {3'000'000, {1'457'000, 1'457'000, 86'000}},
      {2'914'000, {1'457'000, 1'457'000}},  // ends on a whole part: no empty third part
      {10, {10}},
      {0, {}},
  };
  for (const Case& c : cases) {
    std::string data = Make("data.zip", c.size);
    SplitResult r = Split("data.zip", 1'457'000);
    ASSERT_EQ(r.outcome, Outcome::kDone) << c.size;
    ASSERT_EQ(size_t(r.parts), c.parts.size()) << c.size;
    std::string joined;
    for (size_t i = 0; i < c.parts.size(); ++i) {
      std::string part = Read(PartName("data.zip", int(i) + 1, false));
      EXPECT_EQ(part.size(), c.parts[i]) << c.size << " part " << i + 1;
      joined += part;
    }
    EXPECT_TRUE(joined == data) << c.size;
    // The name after the last part must not exist, which rules out an empty trailing part.
    EXPECT_FALSE(fs::exists(dir_ / PartName("data.zip", int(c.parts.size()) + 1, false)));
    // Parts are removed each round so a later, smaller case cannot read stale parts.
    for (size_t i = 0; i < c.parts.size(); ++i) fs::remove(dir_ / PartName("data.zip", int(i) + 1, false));
  }
}

TEST_F(SplitFiles, CancelAndFailuresStopAndSay) {
  Make("big.bin", 5'000'000);
  // Cancelled after the second chunk: the parts written so far stay.
  int calls = 0;
  // Returning true from after_write cancels. It does so on the second call, so the split stops
  // with 2 parts of a possible 5.
  SplitResult cancelled = Split("big.bin", 1'001'000, [&](uint64_t) { return ++calls == 2; });
  EXPECT_EQ(cancelled.outcome, Outcome::kCancelled);
  EXPECT_EQ(cancelled.parts, 2);
  EXPECT_TRUE(fs::exists(dir_ / "big.002"));
  EXPECT_FALSE(fs::exists(dir_ / "big.003"));

  zip::File src = zip::File::Open(Path("big.bin"), "rb");
  std::vector<char> buffer;
  SplitHooks refuse;
  refuse.open_part = [](int n) -> std::optional<zip::File> {
    // An empty File counts as a part not made, while nullopt below counts as a cancel; the two map
    // to different outcomes.
    if (n == 2) return zip::File{};  // could not be created
    return NullFile();
  };
  SplitResult not_made = SplitFile(src, 1'001'000, buffer, refuse);
  EXPECT_EQ(not_made.outcome, Outcome::kPartNotMade);
  EXPECT_EQ(not_made.parts, 2);

  // The source is reopened because the previous split already read it to the end.
  src = zip::File::Open(Path("big.bin"), "rb");
  SplitHooks media_cancelled;
  media_cancelled.open_part = [](int n) -> std::optional<zip::File> {
    if (n == 3) return std::nullopt;
    return NullFile();
  };
  EXPECT_EQ(SplitFile(src, 1'001'000, buffer, media_cancelled).outcome, Outcome::kCancelled);

#ifdef __linux__
  // A full disk: /dev/full takes nothing.
  src = zip::File::Open(Path("big.bin"), "rb");
  SplitHooks full;
  // /dev/full opens but fails every write, giving kWriteFailed.
  full.open_part = [](int) -> std::optional<zip::File> { return zip::File::Open("/dev/full", "wb"); };
  EXPECT_EQ(SplitFile(src, 1'001'000, buffer, full).outcome, Outcome::kWriteFailed);
#endif
}

TEST_F(SplitFiles, AppendJoinsPartsBack) {
  std::string data = Make("data.zip", 3'000'000);
  ASSERT_EQ(Split("data.zip", 1'457'000).outcome, Outcome::kDone);
  zip::File out = zip::File::Open(Path("joined.zip"), "wb");
  std::vector<char> buffer;
  uint64_t total = 0;
  for (int n = 1; n <= 3; ++n) {
    zip::File in = zip::File::Open(Path(PartName("data.zip", n, false)), "rb");
    uint64_t copied = 0;
    // AppendFile copies all of in onto out and reports the byte count in copied.
    ASSERT_EQ(AppendFile(in, out, buffer, {}, copied), CopyStatus::kDone);
    total += copied;
  }
  // out must be closed before its content is read back.
  ASSERT_TRUE(out.Close());
  EXPECT_EQ(total, data.size());
  EXPECT_TRUE(Read("joined.zip") == data);
}

TEST(MergeCheck, CountsOnAndNamesAMissingPart) {
  struct Case {
    std::map<std::string, uint64_t> present;
    std::vector<std::string> names;
    std::string missing;
  } cases[] = {
      {{{"d.001", 10}, {"d.002", 10}, {"d.003", 4}}, {"d.001", "d.002", "d.003"}, ""},
      // A shorter part is the last one, whatever follows.
      {{{"d.001", 10}, {"d.002", 4}, {"d.003", 10}}, {"d.001", "d.002"}, ""},
      // Ends on a whole part.
      {{{"d.001", 10}, {"d.002", 10}}, {"d.001", "d.002"}, ""},
      // A lost part in the middle is named.
      {{{"d.001", 10}, {"d.003", 4}}, {"d.001"}, "d.002"},
      {{{"d.001", 10}, {"d.002", 10}, {"d.005", 3}}, {"d.001", "d.002"}, "d.003"},
      {{{"d.002", 10}}, {}, "d.001"},
  };
  for (const Case& c : cases) {
    // The lookup returns the size for a present name and nullopt for any other.
    ComponentCheck check = CheckComponents("d.001", [&](const std::string& n) -> std::optional<uint64_t> {
      auto it = c.present.find(n);
      if (it == c.present.end()) return std::nullopt;
      return it->second;
    });
    EXPECT_EQ(check.names, c.names);
    EXPECT_EQ(check.missing, c.missing);
  }
}

}  // namespace
}  // namespace vp::split
