// The copy and move engine on real temporary folders, with a file system that can be told to fail.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "core/messages.h"
#include "core/text.h"
#include "fileops/copy_engine.h"
#include "fileops/file_group.h"

namespace vp {
namespace {

namespace fs = std::filesystem;

// Builds the path from UTF-8 bytes through u8string, so names such as Grüße_日本.txt reach the disk
// whatever the narrow encoding is.
fs::path U8(const std::string& s) {
  return fs::path(std::u8string(s.begin(), s.end()));
}
// The reverse of U8: returns the path's UTF-8 bytes in a std::string.
std::string Str(const fs::path& p) {
  std::u8string u = p.u8string();
  return std::string(u.begin(), u.end());
}

// Every message shown, answered from a queue (the first button when the queue is empty).
struct Shown {
  std::string text, caption;
};
// Every message the engine shows, in order; SetUp clears it, and so do tests that count messages.
std::vector<Shown> g_shown;
// Answers queued by a test, used front first, one per message.
std::deque<int> g_answers;
int RecordingSink(std::string_view text, std::string_view caption, unsigned flags) {
  g_shown.push_back({std::string(text), std::string(caption)});
  if (!g_answers.empty()) {
    int a = g_answers.front();
    g_answers.pop_front();
    return a;
  }
  // With the queue empty, a Yes/No box (low four flag bits equal to kMsgYesNo) gets Yes and any
  // other box gets OK.
  return (flags & 0xF) == kMsgYesNo ? kAnswerYes : kAnswerOk;
}
// An empty caption matches any caption.
bool WasShown(std::string_view text, std::string_view caption = {}) {
  for (const Shown& m : g_shown)
    if (m.text == text && (caption.empty() || m.caption == caption)) return true;
  return false;
}
bool CaptionShown(std::string_view caption) {
  for (const Shown& m : g_shown)
    if (m.caption == caption) return true;
  return false;
}

// The disk, with single calls made to fail for paths that contain a given text.
class FaultyDisk : public DiskFileSystem {
 public:
  // Each field is a text to look for; a call whose path contains it fails, and an empty field
  // turns that fault off.
  std::string fail_create, fail_write, fail_remove, fail_rename, fail_replace;
  std::unique_ptr<FileWriter> Create(const std::string& path) override {
    if (Hit(fail_create, path)) return nullptr;
    auto w = DiskFileSystem::Create(path);
    // Remembers the writer of a file that matches fail_write so CopyBlock can spot it later; any
    // other create clears it, so only the latest created file can fail.
    failing_writer_ = w && Hit(fail_write, path) ? w.get() : nullptr;
    return w;
  }
  BlockResult CopyBlock(FileReader& in, FileWriter& out, char* buf, size_t cap) override {
    if (&out == failing_writer_) {
      // Copies at most half a buffer through the base FileSystem routine and then reports a write
      // error, so the engine meets the error with the target partly written.
      BlockResult r = FileSystem::CopyBlock(in, out, buf, cap / 2);
      if (r.bytes > 0) r.write_error = true;  // half the block reached the disk
      return r;
    }
    return DiskFileSystem::CopyBlock(in, out, buf, cap);
  }
  bool RemoveFile(const std::string& path) override {
    // The fault is checked first, so a matching path never reaches the disk call.
    return !Hit(fail_remove, path) && DiskFileSystem::RemoveFile(path);
  }
  bool Rename(const std::string& from, const std::string& to) override {
    return !Hit(fail_rename, from) && DiskFileSystem::Rename(from, to);
  }
  bool ReplaceWith(const std::string& from, const std::string& to) override {
    // ReplaceWith is matched on the target path, while Rename is matched on the source.
    return !Hit(fail_replace, to) && DiskFileSystem::ReplaceWith(from, to);
  }

 private:
  static bool Hit(const std::string& part, const std::string& path) {
    return !part.empty() && path.find(part) != std::string::npos;
  }
  // Only compared, never dereferenced; the writer itself is owned by the unique_ptr returned from
  // Create.
  FileWriter* failing_writer_ = nullptr;
};

// The disk with a second drive: D:\x is the folder x of `root`.  A rename from one drive to the
// other fails, as the platform's move of a folder does.
class TwoDrives : public FaultyDisk {
 public:
  explicit TwoDrives(std::string root) : root_(std::move(root)) {}
  EntryKind Probe(const std::string& p) override { return FaultyDisk::Probe(Map(p)); }
  std::unique_ptr<FileReader> OpenRead(const std::string& p) override { return FaultyDisk::OpenRead(Map(p)); }
  std::unique_ptr<FileWriter> Create(const std::string& p) override { return FaultyDisk::Create(Map(p)); }
  bool MakeFolder(const std::string& p) override { return FaultyDisk::MakeFolder(Map(p)); }
  bool RemoveFile(const std::string& p) override { return FaultyDisk::RemoveFile(Map(p)); }
  bool RemoveFolder(const std::string& p) override { return FaultyDisk::RemoveFolder(Map(p)); }
  bool ListFolder(const std::string& p, std::vector<FolderEntry>& out) override {
    return FaultyDisk::ListFolder(Map(p), out);
  }
  bool GetTimes(const std::string& p, FileTimes& t) override { return FaultyDisk::GetTimes(Map(p), t); }
  bool SetTimes(const std::string& p, const FileTimes& t) override { return FaultyDisk::SetTimes(Map(p), t); }
  bool Rename(const std::string& from, const std::string& to) override {
    // A rename between drives fails before any disk call, with an error noted, so the engine has
    // to copy instead.
    if (OnD(from) != OnD(to)) {
      NoteError("not the same device");
      return false;
    }
    return FaultyDisk::Rename(Map(from), Map(to));
  }

 private:
  static bool OnD(const std::string& p) { return StartsWithNoCase(p, "D:\\"); }
  // Drops the three characters "D:\" and joins the rest to root_: D:\dst\tree becomes root_ joined
  // with dst\tree.
  std::string Map(const std::string& p) const { return OnD(p) ? JoinPath(root_, p.substr(3)) : p; }
  std::string root_;
};

// Items written as the copy question shows them: "a.txt|<tree>".
std::vector<FileItem> Items(std::string_view shown) {
  std::vector<FileItem> items;
  for (const std::string& part : SplitList(shown)) {
    // Empty parts, from "||" or a trailing '|', give no item.
    if (part.empty()) continue;
    // A part of at least two characters in angle brackets is a folder, and its brackets are
    // removed.
    bool folder = part.size() >= 2 && part.front() == '<' && part.back() == '>';
    items.push_back({folder ? part.substr(1, part.size() - 2) : part, folder});
  }
  return items;
}

class CopyEngineTest : public ::testing::Test {
 public:
  void SetUp() override {
    // The counter is shared by all tests, so each run gets a new root folder even when test names
    // repeat.
    static int n = 0;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root_ = Str(fs::temp_directory_path());
    // temp_directory_path may or may not end in a separator, so one is added only when it is
    // missing.
    if (!root_.empty() && root_.back() != '/' && root_.back() != '\\') root_ += Sep();
    root_ += "vp_copy_" + std::string(info->name()) + "_" + std::to_string(++n);
    // Removes anything left from an earlier run before the folder is made.
    fs::remove_all(U8(root_));
    fs::create_directories(U8(root_));
    src_ = Path("src");
    dst_ = Path("dst");
    fs::create_directory(Disk(src_));
    fs::create_directory(Disk(dst_));
    g_shown.clear();
    g_answers.clear();
    // Routes every message into g_shown; TearDown puts the previous sink back.
    old_sink_ = SetMessageSink(RecordingSink);
    // No question before each copy by default; tests that check the question turn it on again.
    s_.copy_prompt = false;
  }
  void TearDown() override {
    SetMessageSink(old_sink_);
    std::error_code ec;
    // The error_code overload keeps cleanup from throwing when removal fails.
    fs::remove_all(U8(root_), ec);
  }
  static char Sep() {
#ifdef _WIN32
    return '\\';
#else
    return '/';
#endif
  }
  // Engine paths use '\'; natively the disk maps them.
  std::string Path(std::string_view rel) const {
    // Engine-style path under root_ with '\' separators; Disk converts it to the platform's form.
    return JoinPath(root_, rel);
  }
  static fs::path Disk(const std::string& p) {
    return U8(PlatformPath(p));
  }
  static void Write(const std::string& p, const std::string& data) {
    // Makes missing parent folders, so a test can write a deep path in one call.
    fs::create_directories(Disk(p).parent_path());
    std::ofstream(Disk(p), std::ios::binary) << data;
  }
  static std::string Read(const std::string& p) {
    std::ifstream f(Disk(p), std::ios::binary);
    // Reads the whole file in binary; a missing file reads as empty.
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
  static bool Exists(const std::string& p) {
    return fs::exists(Disk(p));
  }
  CopyRequest Request(std::string_view group, bool move = false) {
    // Copies from src_ into dst_, with the items parsed from the shown group text.
    CopyRequest r;
    r.destination = dst_;
    r.source = src_;
    r.items = Items(group);
    r.move = move;
    return r;
  }

  std::string root_, src_, dst_;
  // disk_ is declared before s_ because s_ is built from it, and members are initialised in
  // declaration order.
  FaultyDisk disk_;
  CopySession s_{disk_};
  MessageSink old_sink_ = nullptr;
};

TEST(GroupReaderTest, TakesItemsAsTheTokenReaderDoes) {
  // The groups cover blanks, commas, quotes, empty items, a trailing '|' and an unclosed quote.
  for (std::string group : {"a.txt|b.txt|<sub>", "  a|,b", "\"x|y\"|z", "a||b", "one", "a|b|", "\"open|end"}) {
    std::string rest = group;
    GroupReader reader(group);
    ClearRecordedMessages();
    // Both readers are stepped together until NextToken has used up its copy; item, last delimiter
    // and unmatched-quote flag must agree at each step, and GroupReader must then be empty too.
    while (!rest.empty()) {
      Token expected = NextToken(rest);
      Token got = reader.Next();
      EXPECT_EQ(got.item, expected.item) << group;
      EXPECT_EQ(got.last_delimiter, expected.last_delimiter) << group;
      EXPECT_EQ(got.unmatched_quote, expected.unmatched_quote) << group;
    }
    EXPECT_TRUE(reader.Rest().empty()) << group;
  }
}

TEST(FileGroupTest, TakesTheSelectedFilesAndFoldersUpToTenThousandRows) {
  std::vector<ListRow> rows;
  std::vector<FileItem> expected;
  // 100 selected files with long names make a long group, and all of them must come back without a
  // warning.
  for (int i = 0; i < 100; ++i) {
    std::string name = std::string(40, char('a' + i % 26)) + std::to_string(i) + ".txt";
    rows.push_back({RowKind::File, name, true});
    expected.push_back({name, false});
  }
  // Names are names: brackets and '|' in them mean nothing; unselected and other rows give none.
  rows.push_back({RowKind::Folder, "<odd|name>", true});
  expected.push_back({"<odd|name>", true});
  rows.push_back({RowKind::File, "skipped.txt", false});
  rows.push_back({RowKind::Drive, "c", true});
  ClearRecordedMessages();
  EXPECT_EQ(GroupOf(rows), expected);
  // Below the limit, no message is recorded.
  EXPECT_EQ(LastMessage().count, 0);
  EXPECT_EQ(ShownGroup({{"a.txt", false}, {"tree", true}}), "a.txt|<tree>");

  // One row over kMaxGroupRows: the result is cut to the limit and a warning is recorded.
  std::vector<ListRow> many(kMaxGroupRows + 1, ListRow{RowKind::File, "f", true});
  EXPECT_EQ(GroupOf(many).size(), kMaxGroupRows);
  EXPECT_EQ(LastMessage().text, "Due to large number of selected items, all items may not be processed.");
  EXPECT_EQ(LastMessage().caption, "Warning:");
}

TEST(FileGroupTest, DropsSpecialRowsAndAsksOnceAboutFolders) {
  // Builds fresh rows for each use, since DropSpecialItems changes them in place.
  auto rows = [] {
    return std::vector<ListRow>{{RowKind::Parent, "..", true},        {RowKind::Drive, "c", true},
                                {RowKind::Special, "C:\\Desk", true}, {RowKind::File, "a.txt", true},
                                {RowKind::File, "desktop.ini", true}, {RowKind::File, "Thumbs.db", true},
                                {RowKind::Folder, "one", true},       {RowKind::Folder, "two", true},
                                {RowKind::File, "b.txt", false},      {RowKind::File, "<-c->", true}};
  };
  auto selected = [](const std::vector<ListRow>& r) {
    std::vector<std::string> out;
    for (const ListRow& row : r)
      if (row.selected) out.push_back(row.kind == RowKind::Folder ? "<" + row.name + ">" : row.name);
    return out;
  };
  std::vector<ListRow> r = rows();
  DropSpecialItems(r, false);
  // With folders not allowed, the parent, drive and special rows, desktop.ini, Thumbs.db and both
  // folders are deselected; "<-c->" is a file row and stays.
  EXPECT_EQ(selected(r), (std::vector<std::string>{"a.txt", "<-c->"}));

  // Yes keeps both folders and No drops them; either way only one question is asked, with the
  // first folder as its caption.
  struct Case {
    int answer;
    std::vector<std::string> kept;
  } cases[] = {{kAnswerYes, {"a.txt", "<one>", "<two>", "<-c->"}}, {kAnswerNo, {"a.txt", "<-c->"}}};
  for (const Case& c : cases) {
    g_shown.clear();
    g_answers = {c.answer};
    // Each case swaps in the recording sink and puts the old one back before its checks.
    MessageSink old = SetMessageSink(RecordingSink);
    r = rows();
    DropSpecialItems(r, true);
    SetMessageSink(old);
    EXPECT_EQ(selected(r), c.kept);
    ASSERT_EQ(g_shown.size(), 1u);
    EXPECT_EQ(g_shown[0].text, "One or more subfolders are present, to you want to include them in this operation?   ");
    EXPECT_EQ(g_shown[0].caption, "<one>");
  }
}

// "_copy" goes before the last dot of the file name only; a dot in a folder name or a leading dot
// does not count: a.tar.gz gives a.tar_copy.gz and .profile gives .profile_copy.
TEST(CopyNameTest, PutsCopyBeforeTheExtension) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"C:\\w\\letter.txt", "C:\\w\\letter_copy.txt"},
      {"C:\\w\\README", "C:\\w\\README_copy"},
      {"C:\\w.d\\README", "C:\\w.d\\README_copy"},
      {"a.tar.gz", "a.tar_copy.gz"},
      {".profile", ".profile_copy"},
  };
  for (const Case& c : cases) EXPECT_EQ(CopyName(c.in), c.out) << c.in;
}

TEST(OverwriteDecisionTest, AsksOnlyWhenItMust) {
  using A = OverwriteAnswer;
  using Act = OverwriteAction;
  // exists: a target is there; prompt: asking is on; all: Yes to All was given earlier.
  struct Case {
    bool exists, prompt, all;
    A answer;
    Act action;
    bool all_after, asked;
  } cases[] = {
      {false, true, false, A::No, Act::Copy, false, false},     // nothing to replace
      {true, false, false, A::No, Act::Copy, false, false},     // OverPrompt off
      {true, true, true, A::No, Act::Copy, true, false},        // after Yes to All
      {true, true, false, A::Yes, Act::Copy, false, true},      //
      {true, true, false, A::YesToAll, Act::Copy, true, true},  //
      {true, true, false, A::No, Act::Skip, false, true},       //
      {true, true, false, A::Cancel, Act::Cancel, false, true},
  };
  // The callback counts its calls, so each case also shows that it runs exactly once when asked is
  // set and not at all otherwise.
  for (const Case& c : cases) {
    int asks = 0;
    OverwriteDecision d = DecideOverwrite(c.exists, c.prompt, c.all, [&] {
      ++asks;
      return c.answer;
    });
    EXPECT_EQ(d.action, c.action);
    EXPECT_EQ(d.overwrite_all, c.all_after);
    EXPECT_EQ(d.asked, c.asked);
    EXPECT_EQ(asks, c.asked ? 1 : 0);
  }
}

TEST(ProgressBarTest, ScalesLargeFilesToSixteenBits) {
  // Values of 29,999 and below stay as they are, while the larger cases are divided by 1000:
  // 15,000 of 2,000,000 gives 15 of 2,000. The last case shows max raised to pos when done passes
  // total: 40,000 of 30,000 gives 40 of 40.
  struct Case {
    uint64_t done, total;
    uint16_t pos, max;
  } cases[] = {{0, 0, 0, 0},
               {10, 500, 10, 500},
               {29'999, 29'999, 29'999, 29'999},
               {15'000, 2'000'000, 15, 2'000},
               {40'000, 30'000, 40, 40}};
  for (const Case& c : cases) {
    BarPosition b = ScaleBar(c.done, c.total);
    EXPECT_EQ(b.pos, c.pos);
    EXPECT_EQ(b.max, c.max);
  }
}

TEST_F(CopyEngineTest, CopiesFilesAndFolderTrees) {
  Write(Path("src\\a.txt"), "alpha");
  Write(Path("src\\Grüße_日本.txt"), "unicode");
  Write(Path("src\\tree\\one.txt"), "1");
  // Three whole blocks plus 17 bytes forces several block copies and a short final one.
  Write(Path("src\\tree\\deep\\er\\two.bin"), std::string(3 * kCopyBlockSize + 17, '\x7f'));
  fs::create_directories(Disk(Path("src\\tree\\empty")));
  std::vector<std::string> items;
  // The item hook records each group item as shown, with folders in brackets.
  s_.hooks.item = [&](std::string_view item) { items.emplace_back(item); };

  CopyGroup(s_, Request("a.txt|Grüße_日本.txt|<tree>"));

  EXPECT_EQ(items, (std::vector<std::string>{"a.txt", "Grüße_日本.txt", "<tree>"}));
  EXPECT_EQ(Read(Path("dst\\a.txt")), "alpha");
  EXPECT_EQ(Read(Path("dst\\Grüße_日本.txt")), "unicode");
  EXPECT_EQ(Read(Path("dst\\tree\\one.txt")), "1");
  EXPECT_TRUE(Read(Path("dst\\tree\\deep\\er\\two.bin")) == std::string(3 * kCopyBlockSize + 17, '\x7f'));
  EXPECT_TRUE(fs::is_directory(Disk(Path("dst\\tree\\empty"))));
  // A copy leaves its source in place.
  EXPECT_TRUE(Exists(Path("src\\tree\\deep\\er\\two.bin")));
  // A plain copy shows no message; any message fails the test and prints its text.
  for (const Shown& m : g_shown) ADD_FAILURE() << m.caption << ": " << m.text;
}

TEST_F(CopyEngineTest, AsksBeforeStartingWithTheGroupText) {
  Write(Path("src\\a.txt"), "a");
  s_.copy_prompt = true;
  // Cancel to the first question copies nothing.
  g_answers = {kAnswerCancel};
  CopyGroup(s_, Request("a.txt"));
  ASSERT_EQ(g_shown.size(), 1u);
  EXPECT_EQ(g_shown[0].text, "a.txt");
  // The question shows the group text, with the destination in its caption.
  EXPECT_EQ(g_shown[0].caption, "Copy to " + dst_);
  EXPECT_FALSE(Exists(Path("dst\\a.txt")));

  // A paste or drop does not ask.
  s_.paste_or_drop = true;
  // With paste_or_drop set no question comes, even for a move, and the file arrives.
  CopyGroup(s_, Request("a.txt", true));
  EXPECT_EQ(g_shown.size(), 1u);
  EXPECT_TRUE(Exists(Path("dst\\a.txt")));
}

TEST_F(CopyEngineTest, EmptyGroupCollectsTheSelectionOrSaysSo) {
  Write(Path("src\\a.txt"), "a");
  CopyRequest r = Request("");
  // With an empty group, the engine asks collect for the items.
  r.collect = [] { return Items("a.txt"); };
  CopyGroup(s_, r);
  EXPECT_TRUE(Exists(Path("dst\\a.txt")));

  r.collect = [] { return std::vector<FileItem>(); };
  CopyGroup(s_, r);
  // When collect returns none as well, the engine says so.
  EXPECT_TRUE(WasShown("No files to copy", ""));
}

TEST_F(CopyEngineTest, CopyWithinOneFolderWritesCopyNames) {
  Write(Path("src\\letter.txt"), "dear");
  Write(Path("src\\box\\inner.txt"), "in");
  CopyRequest r = Request("letter.txt|<box>");
  // Source and destination are the same: the engine warns, then writes each item under its
  // CopyName, folders included (box becomes box_copy).
  r.destination = src_;
  CopyGroup(s_, r);
  EXPECT_TRUE(WasShown("Files copied within same folder will be re-named.", "Source & destination are the same."));
  EXPECT_EQ(Read(Path("src\\letter_copy.txt")), "dear");
  EXPECT_EQ(Read(Path("src\\box_copy\\inner.txt")), "in");
  EXPECT_EQ(Read(Path("src\\letter.txt")), "dear");

  // Cancel at the question copies nothing.
  g_answers = {kAnswerCancel};
  r.items = Items("letter_copy.txt");
  CopyGroup(s_, r);
  // Cancelled, the group writes no letter_copy_copy.txt.
  EXPECT_FALSE(Exists(Path("src\\letter_copy_copy.txt")));
}

TEST_F(CopyEngineTest, FolderCopiedOverAnExistingTreeUsesItsSubfolders) {
  Write(Path("src\\proj\\top.txt"), "new top");
  Write(Path("src\\proj\\lib\\a.c"), "new a");
  Write(Path("src\\proj\\lib\\inc\\a.h"), "new h");
  Write(Path("src\\proj\\zlast\\z.txt"), "z");
  Write(Path("dst\\proj\\lib\\inc\\old.h"), "old");
  Write(Path("dst\\proj\\lib\\keep.txt"), "keep");
  // With over_prompt off, files are replaced without a question; the folder question still appears
  // and is answered OK by default.
  s_.over_prompt = false;

  CopyGroup(s_, Request("<proj>"));

  // The engine asks once about the existing folder, captioned with its path, then walks into the
  // subfolders that already exist instead of failing to create them.
  EXPECT_TRUE(WasShown("Overwrite folder?", Path("dst\\proj")));
  EXPECT_FALSE(CaptionShown("Unable to access directory..."));
  EXPECT_EQ(Read(Path("dst\\proj\\top.txt")), "new top");
  EXPECT_EQ(Read(Path("dst\\proj\\lib\\a.c")), "new a");
  EXPECT_EQ(Read(Path("dst\\proj\\lib\\inc\\a.h")), "new h");
  // Files that exist only in the destination tree stay.
  EXPECT_EQ(Read(Path("dst\\proj\\lib\\inc\\old.h")), "old");
  EXPECT_EQ(Read(Path("dst\\proj\\lib\\keep.txt")), "keep");
  EXPECT_EQ(Read(Path("dst\\proj\\zlast\\z.txt")), "z");
}

TEST_F(CopyEngineTest, SubfolderInTheWayAsAFileStopsTheWalk) {
  Write(Path("src\\proj\\lib\\a.c"), "a");
  // A file with the subfolder's name blocks the walk: the engine reports the path and sets
  // cancelled.
  Write(Path("dst\\proj\\lib"), "a file, not a folder");
  CopyGroup(s_, Request("<proj>"));
  EXPECT_TRUE(WasShown(Path("dst\\proj\\lib"), "Unable to access directory..."));
  EXPECT_TRUE(s_.cancelled);
}

TEST_F(CopyEngineTest, MovesOnOneDriveByRenaming) {
  Write(Path("src\\a.txt"), "a");
  Write(Path("src\\tree\\b.txt"), "b");
  CopyGroup(s_, Request("a.txt|<tree>", true));
  EXPECT_EQ(Read(Path("dst\\a.txt")), "a");
  EXPECT_EQ(Read(Path("dst\\tree\\b.txt")), "b");
  EXPECT_FALSE(Exists(Path("src\\a.txt")));
  EXPECT_FALSE(Exists(Path("src\\tree")));
  // files counts copied files; a move on one drive renames, so it stays 0.
  EXPECT_EQ(s_.files, 0u);  // nothing was copied
}

TEST_F(CopyEngineTest, MoveThatCannotRenameCopiesThenDeletes) {
  Write(Path("src\\a.txt"), "a");
  // Each rename from a path containing "src" fails, so the move copies and then deletes.
  disk_.fail_rename = "src";
  CopyGroup(s_, Request("a.txt", true));
  EXPECT_EQ(Read(Path("dst\\a.txt")), "a");
  EXPECT_FALSE(Exists(Path("src\\a.txt")));

  // A source that cannot be deleted is reported, and Cancel there ends the group.
  Write(Path("src\\b.txt"), "b");
  Write(Path("src\\c.txt"), "c");
  // Only b.txt cannot be deleted, and the queued Cancel answers that error.
  disk_.fail_remove = "b.txt";
  g_answers = {kAnswerCancel};
  CopyGroup(s_, Request("b.txt|c.txt", true));
  EXPECT_TRUE(WasShown("Unable to delete for move.  In-use or access denied.", Path("src\\b.txt")));
  EXPECT_TRUE(Exists(Path("src\\c.txt")));
  // After Cancel, c.txt is neither moved nor copied.
  EXPECT_FALSE(Exists(Path("dst\\c.txt")));
}

TEST_F(CopyEngineTest, WalkMoveCopiesDeletesAndRemovesTheFolders) {
  Write(Path("src\\tree\\a.txt"), "a");
  Write(Path("src\\tree\\sub\\b.txt"), "b");
  // The walk is given a target folder that already exists.
  fs::create_directories(Disk(Path("dst\\tree")));
  WalkFolder(s_, Path("src\\tree"), "*.*", Path("dst\\tree"), WalkMode::Move);
  EXPECT_EQ(Read(Path("dst\\tree\\a.txt")), "a");
  EXPECT_EQ(Read(Path("dst\\tree\\sub\\b.txt")), "b");
  // In Move mode the emptied source folders, the top one included, are removed without a message.
  EXPECT_FALSE(Exists(Path("src\\tree")));
  EXPECT_TRUE(g_shown.empty());
}

TEST_F(CopyEngineTest, MoveNeverDeletesASourceThatWasNotCopied) {
  // Each way a file can fail to arrive, in a group and inside a folder walk.
  struct Case {
    const char* name;
    std::function<void(CopyEngineTest&)> arrange;
  } cases[] = {
      {"create fails", [](CopyEngineTest& t) { t.disk_.fail_create = "b.txt"; }},
      {"write fails", [](CopyEngineTest& t) { t.disk_.fail_write = "b.txt"; }},
      {"skipped with No",
       [](CopyEngineTest& t) {
         Write(t.Path("dst\\b.txt"), "old");
         Write(t.Path("dst\\tree\\b.txt"), "old");
         // Targets already exist and the overwrite hook answers No, so b.txt is skipped in both
         // the group and the walk.
         t.s_.hooks.ask_overwrite = [](const std::string&) { return OverwriteAnswer::No; };
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from fresh folders, a fresh FaultyDisk and default hooks, so one case's
    // faults do not reach the next.
    fs::remove_all(Disk(src_));
    fs::remove_all(Disk(dst_));
    fs::create_directories(Disk(dst_));
    disk_ = FaultyDisk();
    disk_.fail_rename = "src";  // as across drives
    s_.hooks = CopyHooks();
    g_shown.clear();
    Write(Path("src\\a.txt"), "a");
    // b.txt is more than one block long.
    Write(Path("src\\b.txt"), std::string(kCopyBlockSize + 5, 'b'));
    Write(Path("src\\c.txt"), "c");
    Write(Path("src\\tree\\a.txt"), "a");
    Write(Path("src\\tree\\b.txt"), "b");
    Write(Path("src\\tree\\c.txt"), "c");
    c.arrange(*this);

    CopyGroup(s_, Request("a.txt|b.txt|c.txt", true));
    EXPECT_FALSE(Exists(Path("src\\a.txt")));
    // The file that did not arrive keeps its source, while the files on either side of it are
    // moved.
    EXPECT_TRUE(Exists(Path("src\\b.txt")));
    EXPECT_FALSE(Exists(Path("src\\c.txt")));  // the group goes on after a failed file

    fs::create_directories(Disk(Path("dst\\tree")));
    // Inside a walk the failure ends the walk with a terminated message; the source folder, still
    // holding b.txt, is kept, and no folder-removal error is shown.
    WalkFolder(s_, Path("src\\tree"), "*.*", Path("dst\\tree"), WalkMode::Move);
    EXPECT_TRUE(Exists(Path("src\\tree\\b.txt")));
    EXPECT_TRUE(Exists(Path("src\\tree")));
    EXPECT_TRUE(WasShown("Move/Copy operation terminated", ""));
    EXPECT_FALSE(CaptionShown("Error removing folder: " + Path("src\\tree")));
  }
}

TEST_F(CopyEngineTest, MoveAcrossDrivesCopiesAFolderTreeThenRemovesIt) {
  // TwoDrives maps D:, so a source already on D: would make no move between drives.
  ASSERT_FALSE(StartsWithNoCase(src_, "D:")) << "the sources must lie on another drive than D:";
  TwoDrives disk(root_);
  // A separate session on the two-drive disk; s_ and disk_ take no part here.
  CopySession s(disk);
  s.copy_prompt = false;
  Write(Path("src\\a.txt"), "a");
  Write(Path("src\\tree\\x.txt"), "ex");
  Write(Path("src\\tree\\deep\\y.txt"), "why");
  CopyRequest r = Request("a.txt|<tree>", true);
  // D:\dst maps to root_ joined with dst, so results are read back through Path("dst\...").
  r.destination = "D:\\dst";
  CopyGroup(s, r);
  EXPECT_EQ(Read(Path("dst\\a.txt")), "a");
  EXPECT_EQ(Read(Path("dst\\tree\\x.txt")), "ex");
  EXPECT_EQ(Read(Path("dst\\tree\\deep\\y.txt")), "why");
  EXPECT_EQ(s.files, 3u) << "copied, not renamed";
  EXPECT_FALSE(Exists(Path("src\\a.txt")));
  EXPECT_FALSE(Exists(Path("src\\tree"))) << "the emptied source folders are removed";
  EXPECT_TRUE(g_shown.empty());
}

TEST_F(CopyEngineTest, MoveAcrossDrivesKeepsASkippedSourceAndItsFolder) {
  TwoDrives disk(root_);
  CopySession s(disk);
  s.copy_prompt = false;
  Write(Path("src\\tree\\x.txt"), "ex");
  // An existing empty target makes the overwrite question come up for x.txt.
  Write(Path("dst\\tree\\x.txt"), "");
  int asked = 0;
  s.hooks.ask_overwrite = [&](const std::string&) {
    ++asked;
    return OverwriteAnswer::No;
  };
  g_answers = {kAnswerOk};  // "Overwrite folder?"
  CopyRequest r = Request("<tree>", true);
  r.destination = "D:\\dst";
  CopyGroup(s, r);
  EXPECT_TRUE(WasShown("Overwrite folder?", "D:\\dst\\tree"));
  // The file question comes once and is answered No, which ends the walk; the source keeps the
  // file and its folder.
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(WasShown("Move/Copy operation terminated", ""));
  EXPECT_EQ(Read(Path("src\\tree\\x.txt")), "ex") << "the skipped file stays where it was";
  EXPECT_EQ(Read(Path("dst\\tree\\x.txt")), "");
  EXPECT_FALSE(CaptionShown("Error removing folder: " + Path("src\\tree")));
}

TEST_F(CopyEngineTest, OverwriteAnswersInAGroup) {
  // Each row gives the answers in turn and the expected contents of a, b and c afterwards. Yes to
  // All stops further questions, and Cancel ends the group with the rest left old.
  struct Case {
    std::vector<OverwriteAnswer> answers;
    int asks;
    std::string a, b, c;
    bool terminated;
  } cases[] = {
      {{OverwriteAnswer::Yes, OverwriteAnswer::Yes, OverwriteAnswer::Yes}, 3, "new", "new", "new", false},
      {{OverwriteAnswer::No, OverwriteAnswer::Yes, OverwriteAnswer::No}, 3, "old", "new", "old", false},
      {{OverwriteAnswer::No, OverwriteAnswer::YesToAll}, 2, "old", "new", "new", false},
      {{OverwriteAnswer::Yes, OverwriteAnswer::Cancel}, 2, "new", "old", "old", true},
  };
  for (const Case& c : cases) {
    // Every case rewrites both sets of files, so earlier overwrites do not carry over.
    for (const char* n : {"a", "b", "c"}) {
      Write(Path(std::string("src\\") + n + ".txt"), "new");
      Write(Path(std::string("dst\\") + n + ".txt"), "old");
    }
    g_shown.clear();
    size_t next = 0;
    std::vector<std::string> texts;
    // Answers come from the case in order; at() throws if the engine asks more often than the case
    // has answers.
    s_.hooks.ask_overwrite = [&](const std::string& text) {
      texts.push_back(text);
      return c.answers.at(next++);
    };
    CopyGroup(s_, Request("a.txt|b.txt|c.txt"));
    EXPECT_EQ(int(next), c.asks);
    EXPECT_EQ(Read(Path("dst\\a.txt")), c.a);
    EXPECT_EQ(Read(Path("dst\\b.txt")), c.b);
    EXPECT_EQ(Read(Path("dst\\c.txt")), c.c);
    EXPECT_EQ(WasShown("Copy operation terminated", ""), c.terminated);
    ASSERT_FALSE(texts.empty());
    // The question shows name, time, date and size of the existing file, then of the new one; the
    // new file's time and date are left open by ".*".
    EXPECT_TRUE(std::regex_match(texts[0], std::regex("Overwrite:\na\\.txt - \\d\\d:\\d\\d:\\d\\d - \\d\\d/\\d\\d/"
                                                      "\\d{4} - 3 bytes\n\nWith:\na\\.txt - .* - 3 bytes")))
        << texts[0];
  }
}

TEST_F(CopyEngineTest, NoInsideAFolderCopyEndsTheWalk) {
  Write(Path("src\\tree\\a.txt"), "new");
  Write(Path("dst\\tree\\a.txt"), "old");
  s_.hooks.ask_overwrite = [](const std::string&) { return OverwriteAnswer::No; };
  g_answers = {kAnswerOk};  // "Overwrite folder?"
  CopyGroup(s_, Request("<tree>"));
  EXPECT_TRUE(WasShown("Move/Copy operation terminated", ""));
  // No inside a folder copy ends the whole walk, and the existing file is kept.
  EXPECT_EQ(Read(Path("dst\\tree\\a.txt")), "old");
}

// 80 names of about 50 characters make a group text longer than 2047 characters.
TEST_F(CopyEngineTest, SelectionLongerThanAPathBufferIsCopiedWhole) {
  std::vector<std::string> names;
  for (int i = 0; i < 80; ++i) {
    names.push_back("a_rather_long_file_name_to_fill_the_selection_" + std::to_string(i) + ".txt");
    Write(Path("src\\" + names.back()), std::to_string(i));
  }
  std::vector<FileItem> items;
  for (const std::string& n : names) items.push_back({n, false});
  // Makes sure the group really is longer than 2047 characters; passed as items, every file must
  // still be copied.
  ASSERT_GT(ShownGroup(items).size(), 2047u);
  CopyRequest r = Request("");
  r.items = items;
  CopyGroup(s_, r);
  for (int i = 0; i < 80; ++i) EXPECT_EQ(Read(Path("dst\\" + names[i])), std::to_string(i)) << names[i];
}

TEST_F(CopyEngineTest, CancelMidwayLeavesNoHalfWrittenFile) {
  Write(Path("src\\a.txt"), "a");
  Write(Path("src\\big.bin"), std::string(4 * kCopyBlockSize, 'x'));
  Write(Path("src\\c.txt"), "c");
  int polls = 0;
  bool in_big = false;
  // The progress hook tracks which file is being copied, and cancel_requested answers yes on its
  // third poll during big.bin.
  s_.hooks.progress = [&](const CopyProgress& p) { in_big = p.source.find("big") != std::string_view::npos; };
  s_.hooks.cancel_requested = [&] { return in_big && ++polls == 3; };
  CopyGroup(s_, Request("a.txt|big.bin|c.txt"));
  EXPECT_TRUE(s_.cancelled);
  EXPECT_EQ(Read(Path("dst\\a.txt")), "a");
  // The unfinished big.bin is removed and c.txt is never started, while a.txt, finished earlier,
  // stays.
  EXPECT_FALSE(Exists(Path("dst\\big.bin")));
  EXPECT_FALSE(Exists(Path("dst\\c.txt")));
}

TEST_F(CopyEngineTest, FailedWriteRemovesThePartialTarget) {
  Write(Path("src\\big.bin"), std::string(2 * kCopyBlockSize, 'x'));
  disk_.fail_write = "big.bin";
  // CopyOneFile returns 0 on failure and 1 on success.
  EXPECT_EQ(CopyOneFile(s_, "big.bin", src_, dst_), 0);
  // The write error is shown with the target path as caption, and the partial target is deleted.
  EXPECT_TRUE(
      WasShown("Error writing above file.  Could be insufficient space or deffective media.", Path("dst\\big.bin")));
  EXPECT_FALSE(Exists(Path("dst\\big.bin")));

  // A missing source is reported under "Error copying file".
  EXPECT_EQ(CopyOneFile(s_, "missing.txt", src_, dst_), 0);
  EXPECT_TRUE(WasShown(Path("src\\missing.txt"), "Error copying file"));
  disk_.fail_create = "new.txt";
  Write(Path("src\\new.txt"), "n");
  EXPECT_EQ(CopyOneFile(s_, "new.txt", src_, dst_), 0);
  // A failed create reports the target path under "Error creating file(1)".
  EXPECT_TRUE(WasShown(Path("dst\\new.txt"), "Error creating file(1)"));
}

// A file being replaced is left as it was until its replacement is whole: Cancel, a failed write
// or a failed rename keep the old file, and nothing is left beside it.
TEST_F(CopyEngineTest, AnOverwriteThatStopsKeepsTheOldFile) {
  const std::string old_text = "the old version";
  // Restores the old target and clears every fault, hook and flag the previous step set.
  auto reset = [&] {
    Write(Path("dst\\big.bin"), old_text);
    s_.cancelled = false;
    s_.over_prompt = false;
    s_.hooks.cancel_requested = {};
    disk_.fail_write.clear();
    disk_.fail_replace.clear();
  };
  // True only when dst holds big.bin alone, so no other file is left beside the target.
  auto only_target_left = [&] {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(Disk(Path("dst")))) names.push_back(e.path().filename().string());
    return names == std::vector<std::string>{"big.bin"};
  };
  // Four blocks, so the copy polls and writes several times.
  Write(Path("src\\big.bin"), std::string(4 * kCopyBlockSize, 'x'));

  reset();
  int polls = 0;
  // Cancel on the third poll, in the middle of the four-block copy.
  s_.hooks.cancel_requested = [&] { return ++polls == 3; };
  EXPECT_EQ(CopyOneFile(s_, "big.bin", src_, dst_), 0);
  EXPECT_EQ(Read(Path("dst\\big.bin")), old_text) << "Cancel";
  EXPECT_TRUE(only_target_left());

  reset();
  disk_.fail_write = "big.bin";
  EXPECT_EQ(CopyOneFile(s_, "big.bin", src_, dst_), 0);
  EXPECT_EQ(Read(Path("dst\\big.bin")), old_text) << "a failed write";
  EXPECT_TRUE(WasShown("Error writing above file.  Could be insufficient space or deffective media.",
                       Path("dst\\big.bin")));
  EXPECT_TRUE(only_target_left());

  reset();
  // The final replace of the target fails, so the new copy has to be dropped.
  disk_.fail_replace = "big.bin";
  EXPECT_EQ(CopyOneFile(s_, "big.bin", src_, dst_), 0);
  EXPECT_EQ(Read(Path("dst\\big.bin")), old_text) << "a failed rename";
  EXPECT_TRUE(only_target_left());
  // CopyFileSimple takes the target first and the source second; it too keeps the old file when
  // its final replace fails.
  EXPECT_EQ(CopyFileSimple(disk_, Path("dst\\big.bin"), Path("src\\big.bin"), 0), 0);
  EXPECT_EQ(Read(Path("dst\\big.bin")), old_text) << "a failed rename of the plain copy";
  EXPECT_TRUE(only_target_left());

  // Whole, the new version takes the old one's place.
  reset();
  // With nothing failing, the new four-block file replaces the old text.
  EXPECT_EQ(CopyOneFile(s_, "big.bin", src_, dst_), 1);
  EXPECT_EQ(Read(Path("dst\\big.bin")).size(), 4 * kCopyBlockSize);
  EXPECT_TRUE(only_target_left());
  Write(Path("dst\\big.bin"), old_text);
  EXPECT_EQ(CopyFileSimple(disk_, Path("dst\\big.bin"), Path("src\\big.bin"), 0), 1);
  EXPECT_EQ(Read(Path("dst\\big.bin")).size(), 4 * kCopyBlockSize);
  EXPECT_TRUE(only_target_left());
}

TEST_F(CopyEngineTest, RelativeItemMakesItsFolders) {
  Write(Path("src\\x\\y\\z.txt"), "deep");
  // A relative item with folders in it creates x\y under the target.
  EXPECT_EQ(CopyOneFile(s_, "x\\y\\z.txt", src_, dst_), 1);
  EXPECT_EQ(Read(Path("dst\\x\\y\\z.txt")), "deep");
}

TEST_F(CopyEngineTest, ReportsProgressPerFile) {
  Write(Path("src\\big.bin"), std::string(3 * kCopyBlockSize, 'x'));
  Write(Path("src\\small.txt"), "s");
  std::vector<CopyProgress> seen;
  s_.hooks.progress = [&](const CopyProgress& p) { seen.push_back(p); };
  CopyGroup(s_, Request("small.txt|big.bin"));
  ASSERT_FALSE(seen.empty());
  // The first report, for small.txt, counts one file with bar_from_start false. The last, for
  // big.bin, counts two with it true, and its done and total are both 3 blocks in kilobytes.
  EXPECT_EQ(seen.front().files, 1u);
  EXPECT_FALSE(seen.front().bar_from_start);
  EXPECT_EQ(seen.back().files, 2u);
  EXPECT_TRUE(seen.back().bar_from_start);
  EXPECT_EQ(seen.back().total_k, 3 * kCopyBlockSize / 1024);
  EXPECT_EQ(seen.back().done_k, seen.back().total_k);
}

TEST_F(CopyEngineTest, CopiesFileTimes) {
  // 2001-02-03 04:05:06 UTC.
  const int64_t t2001 = (981173106LL + 11'644'473'600LL) * 10'000'000LL;
  Write(Path("src\\Grüße_日本.txt"), "times");
  ASSERT_TRUE(disk_.SetTimes(Path("src\\Grüße_日本.txt"), {0, t2001, t2001}));
  auto written = [&](const std::string& p) {
    FileTimes t;
    EXPECT_TRUE(disk_.GetTimes(p, t));
    // Compares whole seconds by dividing by the same 10,000,000 the time was built with, so finer
    // parts the file system drops do not matter.
    return t.written / 10'000'000;
  };
  EXPECT_EQ(CopyOneFile(s_, "Grüße_日本.txt", src_, dst_), 1);
  // CopyOneFile carries the written time over to the target.
  EXPECT_EQ(written(Path("dst\\Grüße_日本.txt")), t2001 / 10'000'000);

  Write(Path("dst\\other.txt"), "x");
  // CopyFileTimes takes target then source; it returns 1 on success and 0 when the source is
  // missing.
  EXPECT_EQ(CopyFileTimes(disk_, Path("dst\\other.txt"), Path("src\\Grüße_日本.txt")), 1);
  EXPECT_EQ(written(Path("dst\\other.txt")), t2001 / 10'000'000);
  EXPECT_EQ(CopyFileTimes(disk_, Path("dst\\other.txt"), Path("src\\none.txt")), 0);
}

TEST_F(CopyEngineTest, CopyFileSimpleFlags) {
  const std::string src = Path("src\\a.txt"), dst = Path("dst\\a.txt");
  Write(src, "new");
  Write(dst, "old");
  // kKeepExisting leaves an existing target alone, shows nothing and returns 0.
  EXPECT_EQ(CopyFileSimple(disk_, dst, src, kKeepExisting), 0);
  EXPECT_EQ(Read(dst), "old");
  EXPECT_TRUE(g_shown.empty());

  g_answers = {kAnswerNo};
  // kAskReplace asks "OK to replace" with both paths, and No keeps the old file.
  EXPECT_EQ(CopyFileSimple(disk_, dst, src, kAskReplace), 0);
  EXPECT_TRUE(WasShown("OK to replace: " + dst + "\nwith: " + src, "File Copy:"));
  EXPECT_EQ(Read(dst), "old");

  const int64_t t = (981173106LL + 11'644'473'600LL) * 10'000'000LL;
  ASSERT_TRUE(disk_.SetTimes(src, {0, t, t}));
  EXPECT_EQ(CopyFileSimple(disk_, dst, src, kAskReplace | kCopyTimes), 1);  // Yes by default
  EXPECT_EQ(Read(dst), "new");
  FileTimes got;
  ASSERT_TRUE(disk_.GetTimes(dst, got));
  // kCopyTimes copies the written time as well.
  EXPECT_EQ(got.written / 10'000'000, t / 10'000'000);

  EXPECT_EQ(CopyFileSimple(disk_, dst, Path("src\\none"), 0), 0);
  // A missing source and an unwritable target each give their own message, with the path as
  // caption.
  EXPECT_TRUE(WasShown("Could not find above file.", Path("src\\none")));
  EXPECT_EQ(CopyFileSimple(disk_, Path("nofolder\\x.txt"), src, 0), 0);
  EXPECT_TRUE(WasShown("Unable to write file.", Path("nofolder\\x.txt")));
}

TEST_F(CopyEngineTest, DescribesAFile) {
  Write(Path("src\\d.txt"), "12345");
  // DescribeFile gives name, time, date and size, and an empty string for a missing file.
  EXPECT_TRUE(std::regex_match(DescribeFile(disk_, src_, "d.txt"),
                               std::regex("d\\.txt - \\d\\d:\\d\\d:\\d\\d - \\d\\d/\\d\\d/\\d{4} - 5 bytes")))
      << DescribeFile(disk_, src_, "d.txt");
  EXPECT_EQ(DescribeFile(disk_, src_, "none.txt"), "");
}

TEST_F(CopyEngineTest, WalkFindsFilesAndFoldersAndDeletes) {
  Write(Path("src\\a.txt"), "a");
  Write(Path("src\\b.doc"), "b");
  Write(Path("src\\sub1\\c.txt"), "c");
  Write(Path("src\\sub1\\subz\\d.zip"), "d");
  std::set<std::string> found;
  s_.hooks.found = [&](const std::string& p, bool folder) { found.insert(folder ? "<" + p + ">" : p); };

  // Find mode calls found for each match at any depth; the text argument is empty here.
  WalkFolder(s_, src_, "*.txt", "", WalkMode::Find);
  EXPECT_EQ(found, (std::set<std::string>{Path("src\\a.txt"), Path("src\\sub1\\c.txt")}));

  found.clear();
  // A pattern in brackets picks folders: here sub1 and sub1\subz, which the hook records in
  // brackets.
  WalkFolder(s_, src_, "<sub>", "", WalkMode::Find);
  EXPECT_EQ(found, (std::set<std::string>{"<" + Path("src\\sub1") + ">", "<" + Path("src\\sub1\\subz") + ">"}));

  found.clear();
  // With a text given, a zip that matches the pattern is reported only when zip_has_entry finds
  // the text in it.
  s_.hooks.zip_has_entry = [](const std::string& zip, const std::string& text) {
    return zip.find("d.zip") != std::string::npos && text == "inner.txt";
  };
  WalkFolder(s_, src_, "*.zip", "inner.txt", WalkMode::Find);
  EXPECT_EQ(found, (std::set<std::string>{Path("src\\sub1\\subz\\d.zip")}));

  // Move mode with no destination deletes: sub1 and its contents go, while files outside it stay.
  WalkFolder(s_, Path("src\\sub1"), "*.*", "", WalkMode::Move);
  EXPECT_FALSE(Exists(Path("src\\sub1")));
  EXPECT_TRUE(Exists(Path("src\\a.txt")));
}

TEST_F(CopyEngineTest, DeletingAFolderRemovesALinkInsideItNotItsTarget) {
  Write(Path("keep\\precious.txt"), "p");
  Write(Path("src\\tree\\a.txt"), "a");
  std::error_code ec;
  fs::create_directory_symlink(Disk(Path("keep")), Disk(Path("src\\tree\\link")), ec);
  // Where folder links cannot be made, the test is skipped rather than failed.
  if (ec) GTEST_SKIP() << "no folder links here: " << ec.message();
  // Deleting the tree removes the link itself, and the linked folder's file must survive.
  WalkFolder(s_, Path("src\\tree"), "*.*", "", WalkMode::Move);
  EXPECT_FALSE(Exists(Path("src\\tree")));
  EXPECT_TRUE(Exists(Path("keep\\precious.txt")));
}

// A selected folder that is a link: a delete removes the link, a move copies what it shows and
// removes the link; the folder it points to keeps its files either way.
TEST_F(CopyEngineTest, DeletingOrMovingALinkToAFolderLeavesItsTarget) {
  Write(Path("keep\\precious.txt"), "p");
  std::error_code ec;
  fs::create_directory_symlink(Disk(Path("keep")), Disk(Path("src\\link")), ec);
  if (ec) GTEST_SKIP() << "no folder links here: " << ec.message();
  WalkFolder(s_, Path("src\\link"), "*.*", "", WalkMode::Move);
  // symlink_status is used because exists would follow the link to its target.
  EXPECT_FALSE(fs::exists(fs::symlink_status(Disk(Path("src\\link")))));
  EXPECT_TRUE(Exists(Path("keep\\precious.txt")));

  fs::create_directory_symlink(Disk(Path("keep")), Disk(Path("src\\link2")), ec);
  ASSERT_FALSE(ec);
  // Moved to dst, the link's contents are copied and the link removed, with its target left whole.
  WalkFolder(s_, Path("src\\link2"), "*.*", Path("dst"), WalkMode::Move);
  EXPECT_TRUE(Exists(Path("dst\\precious.txt")));
  EXPECT_FALSE(fs::exists(fs::symlink_status(Disk(Path("src\\link2")))));
  EXPECT_TRUE(Exists(Path("keep\\precious.txt")));
}

// Group items are exact names: a name that begins with ',' or a blank is that file, not another.
TEST_F(CopyEngineTest, GroupItemsAreExactNames) {
  Write(Path("src\\,foo.txt"), "comma");
  Write(Path("src\\foo.txt"), "plain");
  Write(Path("src\\ bar.txt"), "blank");
  CopyRequest r = Request("");
  // The items are set directly, not parsed, so ",foo.txt" and " bar.txt" keep their leading comma
  // and blank.
  r.items = {{",foo.txt", false}, {" bar.txt", false}};
  CopyGroup(s_, r);
  EXPECT_TRUE(Exists(Path("dst\\,foo.txt")));
  EXPECT_TRUE(Exists(Path("dst\\ bar.txt")));
  EXPECT_FALSE(Exists(Path("dst\\foo.txt")));
  EXPECT_FALSE(Exists(Path("dst\\bar.txt")));
}

}  // namespace
}  // namespace vp
