#include "store/string_database.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "core/messages.h"

namespace vp {
namespace {
namespace fs = std::filesystem;

constexpr const char* kNoMemory =
    "Not enough free memory to allocate string database.  Some functions may not be available.";
constexpr const char* kCannotOpen = "Unable to open string database.";
constexpr const char* kNotOpen = "String Database not open or not found 3";
constexpr const char* kReadModeUpdate = "Attempted update while string database in read mode";

fs::path U8(const std::string& s) {
  return fs::path(std::u8string(s.begin(), s.end()));
}
std::string Utf8(const fs::path& p) {
  std::u8string s = p.u8string();
  return std::string(s.begin(), s.end());
}

// Each test gets a fresh folder and a record file in it.
class StringDatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '_');
    dir_ = fs::temp_directory_path() / ("vp_sdb_" + std::to_string(std::random_device{}()) + "_" + name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    path_ = Utf8(dir_ / "vpwbase.ini");
    SetSectionNameLowerCase(false);
    ClearRecordedMessages();
  }
  void TearDown() override {
    SetSectionNameLowerCase(false);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  void WriteFile(const std::string& bytes) { WriteFileAt(path_, bytes); }
  static void WriteFileAt(const std::string& path, const std::string& bytes) {
    std::ofstream(U8(path), std::ios::binary | std::ios::trunc) << bytes;
  }
  std::string ReadFile() const {
    std::ifstream in(U8(path_), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // Init + Open on a file holding `bytes`.
  void Load(const std::string& bytes, int mode = StringDatabase::kReadWrite) {
    WriteFile(bytes);
    ASSERT_TRUE(db_.Init(path_));
    ASSERT_TRUE(db_.Open(mode));
    ClearRecordedMessages();
  }

  fs::path dir_;
  std::string path_;
  StringDatabase db_;
};

TEST_F(StringDatabaseTest, InitCreatesMissingFileAndSizesBufferFromIt) {
  ASSERT_TRUE(db_.Init(path_));
  EXPECT_TRUE(fs::exists(U8(path_)));
  EXPECT_EQ(fs::file_size(U8(path_)), 0u);
  EXPECT_EQ(db_.Capacity(), 30000u);
  EXPECT_FALSE(db_.IsOpen());

  WriteFile(std::string(1234, 'x'));
  ASSERT_TRUE(db_.Init(path_));
  EXPECT_EQ(db_.Capacity(), 31234u);
  EXPECT_EQ(ReadFile().size(), 1234u);  // an existing file is left as it is

  // A file that cannot be created has no size: the buffer gets the headroom alone, without a message.
  ASSERT_TRUE(db_.Init(Utf8(dir_ / "missing" / "vpwdirs.ini")));
  EXPECT_EQ(db_.Capacity(), 30000u);
  EXPECT_EQ(LastMessage().count, 0);
}

TEST_F(StringDatabaseTest, OpenOfUnreachableFileFails) {
  const std::string path = Utf8(dir_ / "missing" / "vpwdirs.ini");
  db_.Init(path);
  for (int mode : {StringDatabase::kRead, StringDatabase::kReadWrite}) {
    ClearRecordedMessages();
    EXPECT_FALSE(db_.Open(mode));
    EXPECT_FALSE(db_.IsOpen());
    EXPECT_EQ(LastMessage().text, kCannotOpen);
    EXPECT_EQ(LastMessage().caption, path);
    EXPECT_EQ(LastMessage().flags, kMsgIconStop);
  }
}

TEST_F(StringDatabaseTest, EveryUseWhileClosedSaysNotOpen) {
  WriteFile("[s]\r\nk=v\r\n");
  db_.Init(path_);
  char out[16];
  EXPECT_EQ(db_.FindKey("s", "k"), nullptr);
  EXPECT_EQ(db_.GetString("s", "k", "dflt", out, sizeof out), 4u);
  EXPECT_STREQ(out, "dflt");
  EXPECT_FALSE(db_.PutString("s", "k", "w"));
  EXPECT_FALSE(db_.DeleteSection("s"));
  EXPECT_EQ(LastMessage().count, 4);
  EXPECT_EQ(LastMessage().text, kNotOpen);
  EXPECT_EQ(LastMessage().caption, path_);
  EXPECT_EQ(LastMessage().flags, kMsgIconStop);

  // After Close the text stays in memory but is out of reach too.
  ASSERT_TRUE(db_.Open(StringDatabase::kReadWrite));
  ASSERT_TRUE(db_.Close());
  ClearRecordedMessages();
  EXPECT_EQ(db_.GetString("s", "k", "dflt"), "dflt");
  EXPECT_FALSE(db_.PutString("s", "k", "w"));
  EXPECT_EQ(LastMessage().text, kNotOpen);
  EXPECT_EQ(db_.Text(), "[s]\r\nk=v\r\n");
}

TEST_F(StringDatabaseTest, ReadModeRefusesUpdatesAndNeverWrites) {
  const std::string file = "[s]\r\nk=v\r\n[t]\r\nx=y\r\n";
  Load(file, StringDatabase::kRead);
  EXPECT_EQ(db_.GetString("s", "k"), "v");
  EXPECT_EQ(LastMessage().count, 0);
  for (const char* key : {"k", "new"}) {
    EXPECT_FALSE(db_.PutString("s", key, "changed"));
    EXPECT_EQ(LastMessage().text, kReadModeUpdate);
    EXPECT_EQ(LastMessage().caption, "Internal Error");
  }
  EXPECT_FALSE(db_.PutString("other", "k", "v"));
  EXPECT_EQ(db_.Text(), file);
  EXPECT_FALSE(db_.IsModified());
  // A section removed from a read-mode text is not written back either.
  EXPECT_TRUE(db_.DeleteSection("t"));
  EXPECT_TRUE(db_.Close());
  EXPECT_EQ(ReadFile(), file);
}

// A buffer that cannot be had: the file needs more than a 32-bit capacity.  Sparse, so it costs no disk.
TEST_F(StringDatabaseTest, BufferThatCannotBeAllocatedShowsMemoryMessage) {
  const std::string huge = Utf8(dir_ / "huge.ini");
  WriteFileAt(huge, "[s]\r\nk=v\r\n");
  std::error_code ec;
  fs::resize_file(U8(huge), (uint64_t{1} << 32) + 10, ec);
  if (ec) GTEST_SKIP() << "no large sparse file here: " << ec.message();

  StringDatabase big;
  EXPECT_FALSE(big.Init(huge));
  EXPECT_EQ(LastMessage().text, kNoMemory);
  EXPECT_EQ(LastMessage().caption, huge);
  EXPECT_EQ(LastMessage().flags, kMsgIconExclamation);

  // Open grows the buffer for a file that outgrew it, and fails the same way.
  WriteFile("[s]\r\nk=v\r\n");
  ASSERT_TRUE(db_.Init(path_));
  fs::resize_file(U8(path_), (uint64_t{1} << 32) + 10);
  ClearRecordedMessages();
  EXPECT_FALSE(db_.Open(StringDatabase::kRead));
  EXPECT_FALSE(db_.IsOpen());
  EXPECT_EQ(LastMessage().text, kNoMemory);
  EXPECT_EQ(LastMessage().caption, path_);
  // Searches find nothing (and say the database is not open).
  EXPECT_EQ(db_.FindKey("s", "k"), nullptr);
  EXPECT_EQ(LastMessage().text, kNotOpen);
}

TEST_F(StringDatabaseTest, OpenRegrowsBufferWhenFileNearsCapacity) {
  WriteFile("[s]\r\nk=v\r\n");
  ASSERT_TRUE(db_.Init(path_));
  const uint32_t initial = db_.Capacity();
  ASSERT_EQ(initial, 30010u);

  // Up to capacity - 5000 the buffer stays.
  std::string body = "[s]\r\nk=" + std::string(initial - 5000 - 9, 'a') + "\r\n";
  ASSERT_EQ(body.size(), initial - 5000);
  WriteFile(body);
  ASSERT_TRUE(db_.Open(StringDatabase::kRead));
  EXPECT_EQ(db_.Capacity(), initial);
  EXPECT_EQ(db_.Text(), body);
  db_.Close();

  // One byte more and it is replaced by one of file size + 30000.
  body.insert(body.begin() + 7, 'a');
  WriteFile(body);
  ASSERT_TRUE(db_.Open(StringDatabase::kRead));
  EXPECT_EQ(db_.Capacity(), body.size() + 30000);
  EXPECT_EQ(db_.Text(), body);
  EXPECT_EQ(db_.GetString("s", "k", "", 100000).size(), body.size() - 9);
  EXPECT_EQ(LastMessage().count, 0);
}

struct LineEndCase {
  const char* name;
  const char* eol;
};
class StringDatabaseLineEnds : public StringDatabaseTest, public ::testing::WithParamInterface<LineEndCase> {};

TEST_P(StringDatabaseLineEnds, ReadsEveryLineEnd) {
  const std::string e = GetParam().eol;
  Load("[a]" + e + e + "k1=v1" + e + "  k=blank" + e + "k2=v2" + e + e + "[b]" + e + "k1=w1" + e + "k3=last");
  EXPECT_EQ(db_.GetString("a", "k1"), "v1");
  EXPECT_EQ(db_.GetString("a", "k2"), "v2");
  EXPECT_EQ(db_.GetString("b", "k1"), "w1");
  EXPECT_EQ(db_.GetString("b", "k3"), "last");
  EXPECT_EQ(db_.GetString("a", "k3", "none"), "none");  // a section ends at the next header
  EXPECT_EQ(db_.GetString("c", "k1", "none"), "none");
  // A key matches only at the start of its line.
  EXPECT_EQ(db_.GetString("a", "k", "none"), "none");
}

INSTANTIATE_TEST_SUITE_P(Table, StringDatabaseLineEnds,
                         ::testing::Values(LineEndCase{"CrLf", "\r\n"}, LineEndCase{"Lf", "\n"},
                                           LineEndCase{"Cr", "\r"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StringDatabaseTest, GetStringCutsAndTrimsLikeProfileReader) {
  Load("[s]\r\nblanks=abc   \r\nlong=abcdef\r\nmid=a b \r\nempty=\r\n");
  char out[512];
  EXPECT_EQ(db_.GetString("s", "blanks", "", out, sizeof out), 3u);
  EXPECT_STREQ(out, "abc");
  EXPECT_EQ(db_.GetString("s", "mid"), "a b");
  EXPECT_EQ(db_.GetString("s", "empty", "dflt"), "");  // found, so the default does not apply

  char small[4];
  EXPECT_EQ(db_.GetString("s", "long", "", small, sizeof small), 3u);
  EXPECT_STREQ(small, "abc");
  EXPECT_EQ(db_.GetString("s", "none", "xyz", small, 3), 2u);
  EXPECT_STREQ(small, "xy");
  // The value is cut to size first, then trimmed: "abc " within 4 characters is "abc".
  EXPECT_EQ(db_.GetString("s", "blanks", "", 5), "abc");
  EXPECT_EQ(db_.GetString("s", "blanks", "", 3), "ab");
}

TEST_F(StringDatabaseTest, KeysIgnoreCaseAndTakeCallersSpelling) {
  Load("[s]\r\nZipName=one\r\n");
  EXPECT_EQ(db_.GetString("s", "zipname"), "one");
  EXPECT_EQ(db_.GetString("s", "ZIPNAME"), "one");
  EXPECT_EQ(db_.GetString("S", "zipname", "none"), "none");  // section names are matched as given
  ASSERT_TRUE(db_.PutString("s", "ZIPNAME", "two"));
  EXPECT_EQ(db_.Text(), "[s]\r\nZIPNAME=two\r\n");
}

TEST_F(StringDatabaseTest, SectionNameCaseFlagLowerCasesSearchesAndNewSections) {
  Load("[zips]\r\nk=v\r\n");
  EXPECT_EQ(db_.GetString("Zips", "k", "none"), "none");
  SetSectionNameLowerCase(true);
  EXPECT_EQ(db_.GetString("Zips", "k", "none"), "v");
  ASSERT_TRUE(db_.PutString("C:\\Work", "File.TXT", "1"));
  EXPECT_EQ(db_.Text(), "[zips]\r\nk=v\r\n\r\n[c:\\work]\r\nFile.TXT=1\r\n");
  // DeleteSection takes the name as given.
  EXPECT_FALSE(db_.DeleteSection("C:\\Work"));
  EXPECT_TRUE(db_.DeleteSection("c:\\work"));
}

// Edits at an existing key: the file shows where the new value went.
struct ValueEditCase {
  const char* name;
  const char* before;
  const char* value;
  const char* after;
};
class StringDatabaseValueEdits : public StringDatabaseTest, public ::testing::WithParamInterface<ValueEditCase> {};

TEST_P(StringDatabaseValueEdits, RewritesValue) {
  const ValueEditCase& c = GetParam();
  Load(c.before);
  ASSERT_TRUE(db_.PutString("s", "a", c.value));
  ASSERT_TRUE(db_.Close());
  EXPECT_EQ(ReadFile(), c.after);
  EXPECT_FALSE(db_.IsModified());
}

INSTANTIATE_TEST_SUITE_P(Table, StringDatabaseValueEdits,
                         ::testing::Values(
                             // One character over one character: same place, same file size.
                             ValueEditCase{"SameLength", "[s]\r\na=1\r\nb=2\r\n", "9", "[s]\r\na=9\r\nb=2\r\n"},
                             // One character to two: the value is re-inserted at the same place.
                             ValueEditCase{"Longer", "[s]\r\na=1\r\nb=2\r\n", "12", "[s]\r\na=12\r\nb=2\r\n"},
                             ValueEditCase{"Shorter", "[s]\r\na=123\r\nb=2\r\n", "4", "[s]\r\na=4\r\nb=2\r\n"},
                             ValueEditCase{"ToEmpty", "[s]\r\na=123\r\nb=2\r\n", "", "[s]\r\na=\r\nb=2\r\n"},
                             // A value not ended by CR LF is re-inserted with one, even at the same length.
                             ValueEditCase{"LoneLf", "[s]\na=1\nb=2\n", "9", "[s]\na=9\r\nb=2\n"},
                             ValueEditCase{"LoneCr", "[s]\ra=1\rb=2\r", "9", "[s]\ra=9\r\nb=2\r"},
                             ValueEditCase{"AtEndOfText", "[s]\r\na=1", "9", "[s]\r\na=9\r\n"},
                             // Only the key's own section is touched.
                             ValueEditCase{"OtherSectionFirst", "[r]\r\na=1\r\n[s]\r\na=1\r\n", "22",
                                           "[r]\r\na=1\r\n[s]\r\na=22\r\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

// New keys and sections.
struct NewKeyCase {
  const char* name;
  const char* before;
  const char* section;
  const char* after;
};
class StringDatabaseNewKeys : public StringDatabaseTest, public ::testing::WithParamInterface<NewKeyCase> {};

TEST_P(StringDatabaseNewKeys, InsertsKey) {
  const NewKeyCase& c = GetParam();
  Load(c.before);
  ASSERT_TRUE(db_.PutString(c.section, "new", "v"));
  EXPECT_EQ(db_.Text(), c.after);
  EXPECT_EQ(db_.GetString(c.section, "new"), "v");
}

INSTANTIATE_TEST_SUITE_P(Table, StringDatabaseNewKeys,
                         ::testing::Values(NewKeyCase{"UnderLastLine", "[s]\r\na=1\r\n[t]\r\nx=y\r\n", "s",
                                                      "[s]\r\na=1\r\nnew=v\r\n[t]\r\nx=y\r\n"},
                                           // Empty lines after the section's last line stay before the next header.
                                           NewKeyCase{"BeforeEmptyLines", "[s]\r\na=1\r\n\r\n\r\n[t]\r\nx=y\r\n", "s",
                                                      "[s]\r\na=1\r\nnew=v\r\n\r\n\r\n[t]\r\nx=y\r\n"},
                                           NewKeyCase{"LastSection", "[s]\r\na=1\r\n", "s", "[s]\r\na=1\r\nnew=v\r\n"},
                                           NewKeyCase{"LastSectionEmptyLines", "[s]\r\na=1\r\n\r\n\r\n", "s",
                                                      "[s]\r\na=1\r\nnew=v\r\n\r\n\r\n"},
                                           NewKeyCase{"EmptySection", "[s]\r\n[t]\r\n", "s", "[s]\r\nnew=v\r\n[t]\r\n"},
                                           // A last line without its line end gets one first.
                                           NewKeyCase{"NoFinalLineEnd", "[s]\r\na=1", "s", "[s]\r\na=1\r\nnew=v\r\n"},
                                           NewKeyCase{"BareHeaderAtEnd", "[s]", "s", "[s]\r\nnew=v\r\n"},
                                           // A missing section is appended as CR LF, header, CR LF, key line, CR LF.
                                           NewKeyCase{"NewSection", "[s]\r\na=1\r\n", "t",
                                                      "[s]\r\na=1\r\n\r\n[t]\r\nnew=v\r\n"},
                                           NewKeyCase{"NewSectionInEmptyFile", "", "t", "\r\n[t]\r\nnew=v\r\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StringDatabaseTest, HeaderTextInsideValueIsNotTheSection) {
  Load("[a]\r\nnote=[zips]\r\nother=[zipsold]\r\n[zipsold]\r\nk=old\r\n[zips]\r\nk=right\r\n");
  EXPECT_EQ(db_.GetString("zips", "k"), "right");
  EXPECT_EQ(db_.GetString("zipsold", "k"), "old");
  ASSERT_TRUE(db_.PutString("zips", "added", "1"));
  EXPECT_EQ(db_.Text(),
            "[a]\r\nnote=[zips]\r\nother=[zipsold]\r\n[zipsold]\r\nk=old\r\n[zips]\r\nk=right\r\nadded=1\r\n");
  // A section whose header stands only inside a value does not exist.
  ASSERT_TRUE(db_.PutString("zipsnew", "k", "1"));
  EXPECT_TRUE(db_.Text().ends_with("\r\n[zipsnew]\r\nk=1\r\n")) << db_.Text();
}

// File names are keys whatever they begin with: "[draft].txt" and ";notes" are keys of their
// section, the keys below them stay reachable, and a second write finds the first.
TEST_F(StringDatabaseTest, KeysBeginningWithBracketOrSemicolonRoundTrip) {
  Load("[C:\\work]\r\na.txt=1\r\n[other]\r\nk=v\r\n");
  for (const char* key : {"[draft].txt", ";notes", "[x]", "z.txt"}) ASSERT_TRUE(db_.PutString("C:\\work", key, "1"));
  for (const char* key : {"[draft].txt", ";notes", "[x]", "z.txt"}) ASSERT_TRUE(db_.PutString("C:\\work", key, "2"));
  for (const char* key : {"a.txt", "[draft].txt", ";notes", "[x]", "z.txt"})
    EXPECT_EQ(db_.GetString("C:\\work", key), std::string(key) == "a.txt" ? "1" : "2") << key;
  EXPECT_EQ(db_.GetString("other", "k"), "v");
  EXPECT_EQ(db_.Text(), "[C:\\work]\r\na.txt=1\r\n[draft].txt=2\r\n;notes=2\r\n[x]=2\r\nz.txt=2\r\n[other]\r\nk=v\r\n");
  // The file reads back the same after a close.
  ASSERT_TRUE(db_.Close());
  ASSERT_TRUE(db_.Open(StringDatabase::kReadWrite));
  EXPECT_EQ(db_.GetString("C:\\work", "z.txt"), "2");
  ASSERT_TRUE(db_.DeleteSection("C:\\work"));
  EXPECT_EQ(db_.Text(), "[other]\r\nk=v\r\n");
}

// Folder names may hold ']': the header of "C:\a" is not the start of the header of "C:\a]b".
TEST_F(StringDatabaseTest, SectionWhoseHeaderBeginsAnotherHeaderIsItsOwn) {
  Load("[C:\\a]b]\r\nk=1\r\n");
  EXPECT_EQ(db_.GetString("C:\\a", "k", "none"), "none");
  ASSERT_TRUE(db_.PutString("C:\\a", "k", "2"));
  EXPECT_EQ(db_.GetString("C:\\a]b", "k"), "1");
  EXPECT_EQ(db_.GetString("C:\\a", "k"), "2");
  EXPECT_EQ(db_.Text(), "[C:\\a]b]\r\nk=1\r\n\r\n[C:\\a]\r\nk=2\r\n");
  // Blanks after a header still leave it the header.
  Load("[s]  \r\nk=1\r\n[s]x]\r\nk=2\r\n");
  EXPECT_EQ(db_.GetString("s", "k"), "1");
  EXPECT_EQ(db_.GetString("s]x", "k"), "2");
  ASSERT_TRUE(db_.DeleteSection("s]x"));
  EXPECT_EQ(db_.Text(), "[s]  \r\nk=1\r\n");
  ASSERT_TRUE(db_.DeleteSection("s"));
  EXPECT_EQ(db_.Text(), "");
}

TEST_F(StringDatabaseTest, DeleteSectionRemovesHeaderAndLines) {
  const std::string text = "[a]\r\nk=1\r\n\r\n[b]\r\nk=2\r\n[c]\r\nk=3\r\n";
  Load(text);
  EXPECT_FALSE(db_.DeleteSection("d"));
  EXPECT_FALSE(db_.DeleteSection("B"));
  EXPECT_FALSE(db_.IsModified());
  EXPECT_EQ(db_.Text(), text);

  EXPECT_TRUE(db_.DeleteSection("c"));  // the last one: the text is cut at its header
  EXPECT_EQ(db_.Text(), "[a]\r\nk=1\r\n\r\n[b]\r\nk=2\r\n");
  EXPECT_TRUE(db_.DeleteSection("a"));  // the next section moves up to the header
  EXPECT_EQ(db_.Text(), "[b]\r\nk=2\r\n");
  EXPECT_TRUE(db_.IsModified());
  ASSERT_TRUE(db_.Close());
  EXPECT_EQ(ReadFile(), "[b]\r\nk=2\r\n");  // the shorter text replaces the whole file
}

TEST_F(StringDatabaseTest, DeleteSectionFollowedByLoneCrLines) {
  Load("[a]\rk=1\r[b]\rk=2\r");
  EXPECT_TRUE(db_.DeleteSection("a"));
  EXPECT_EQ(db_.Text(), "[b]\rk=2\r");
}

TEST_F(StringDatabaseTest, UpdatesPastCapacityAreRefusedAndLeaveTextAlone) {
  const std::string text = "[s]\r\nk=v\r\n";
  Load(text);
  const size_t room = db_.Capacity() - text.size() - 1;  // one byte stays for the terminator

  // A new key line of exactly the room left fits; one byte more does not.
  const std::string key_line_overhead = "n=\r\n";
  EXPECT_FALSE(db_.PutString("s", "n", std::string(room - key_line_overhead.size() + 1, 'x')));
  EXPECT_EQ(db_.Text(), text);
  EXPECT_FALSE(db_.IsModified());
  EXPECT_FALSE(db_.PutString("t", "n", std::string(room, 'x')));      // a new section
  EXPECT_FALSE(db_.PutString("s", "K", std::string(room + 2, 'x')));  // a longer value, other spelling
  EXPECT_EQ(db_.Text(), text);
  EXPECT_FALSE(db_.IsModified());
  EXPECT_EQ(LastMessage().count, 0);

  ASSERT_TRUE(db_.PutString("s", "n", std::string(room - key_line_overhead.size(), 'x')));
  EXPECT_EQ(db_.Text().size() + 1, db_.Capacity());
  // Full: a same-length overwrite still works, any growth is refused.
  EXPECT_TRUE(db_.PutString("s", "k", "w"));
  EXPECT_FALSE(db_.PutString("s", "k", "ww"));
  EXPECT_EQ(db_.GetString("s", "k"), "w");
}

// The cached header must follow its section when text before it moves.
struct MoveCase {
  const char* name;
  void (*edit)(StringDatabase&);
};
class StringDatabaseCache : public StringDatabaseTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(StringDatabaseCache, SectionFoundAfterTextBeforeItMoved) {
  Load("[a]\r\nk=1234567890\r\nm=1\r\n[b]\r\nk=2\r\n[c]\r\nk=3\r\n");
  ASSERT_EQ(db_.GetString("b", "k"), "2");  // caches [b]
  GetParam().edit(db_);
  EXPECT_EQ(db_.GetString("b", "k", "lost"), "2");
  ASSERT_TRUE(db_.PutString("b", "n", "x"));
  ASSERT_TRUE(db_.PutString("b", "k", "22"));
  EXPECT_EQ(db_.GetString("b", "n", "lost"), "x");
  EXPECT_EQ(db_.GetString("c", "k", "lost"), "3");
  const std::string text(db_.Text());
  EXPECT_EQ(text.find("[b]"), text.rfind("[b]"));  // no second [b] appended
  EXPECT_NE(text.find("[b]\r\nk=22\r\nn=x\r\n"), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(
    Table, StringDatabaseCache,
    ::testing::Values(MoveCase{"ShorterValue", [](StringDatabase& db) { ASSERT_TRUE(db.PutString("a", "k", "1")); }},
                      MoveCase{"LongerValue",
                               [](StringDatabase& db) { ASSERT_TRUE(db.PutString("a", "k", std::string(50, 'z'))); }},
                      MoveCase{"NewKey", [](StringDatabase& db) { ASSERT_TRUE(db.PutString("a", "n", "1")); }},
                      MoveCase{"DeletedSection", [](StringDatabase& db) { ASSERT_TRUE(db.DeleteSection("a")); }},
                      MoveCase{"DeletedItself",
                               [](StringDatabase& db) {
                                 ASSERT_TRUE(db.DeleteSection("b"));
                                 ASSERT_TRUE(db.PutString("a", "x", "y"));
                                 ASSERT_TRUE(db.PutString("b", "k", "2"));
                               }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StringDatabaseTest, CloseWritesOnlyAfterChange) {
  const std::string text = "[s]\n\rk=v\r\n\r\nodd line\r";
  Load(text);
  EXPECT_TRUE(db_.Close());
  EXPECT_FALSE(fs::exists(U8(path_ + ".new")));
  EXPECT_EQ(ReadFile(), text);

  ASSERT_TRUE(db_.Open(StringDatabase::kReadWrite));
  ASSERT_TRUE(db_.PutString("s", "k", "w"));
  EXPECT_TRUE(db_.IsModified());
  EXPECT_TRUE(db_.Close());
  EXPECT_FALSE(db_.IsOpen());
  // Bytes outside the edit survive untouched: the file is read and written in binary.
  EXPECT_EQ(ReadFile(), "[s]\n\rk=w\r\n\r\nodd line\r");
  EXPECT_FALSE(fs::exists(U8(path_ + ".new")));
  EXPECT_FALSE(fs::exists(U8(path_ + ".old")));
}

// Ways for writing the new file beside the old one to fail; each returns false when it cannot be set up.
struct WriteBlocker {
  const char* name;
  bool (*block)(const fs::path& fresh);
};
class StringDatabaseFailedWrite : public StringDatabaseTest, public ::testing::WithParamInterface<WriteBlocker> {};

TEST_P(StringDatabaseFailedWrite, KeepsOldFileAndText) {
  const std::string text = "[s]\r\nk=v\r\n";
  Load(text);
  ASSERT_TRUE(db_.PutString("s", "k", "changed"));
  const fs::path fresh = U8(path_ + ".new");
  if (!GetParam().block(fresh)) GTEST_SKIP() << "cannot block the write here";
  EXPECT_FALSE(db_.Close());
  ASSERT_FALSE(fs::is_symlink(U8(path_)));  // the blocker did not take the old file's place
  EXPECT_EQ(ReadFile(), text);
  EXPECT_TRUE(db_.IsModified());
  EXPECT_FALSE(db_.IsOpen());
  EXPECT_EQ(db_.Text(), "[s]\r\nk=changed\r\n");

  // Once the way is clear a later Close writes the kept text.
  std::error_code ec;
  fs::remove(fresh, ec);
  EXPECT_TRUE(db_.Close());
  EXPECT_FALSE(db_.IsModified());
  EXPECT_EQ(ReadFile(), "[s]\r\nk=changed\r\n");
}

INSTANTIATE_TEST_SUITE_P(Table, StringDatabaseFailedWrite,
                         ::testing::Values(
                             // The new file cannot be made: a folder stands where it would go.
                             WriteBlocker{"FolderInTheWay",
                                          [](const fs::path& fresh) { return fs::create_directory(fresh); }}
#ifndef _WIN32
                             ,
                             // The new file is made but its data does not fit: the write fails part way.
                             WriteBlocker{"DiskFull",
                                          [](const fs::path& fresh) {
                                            std::error_code ec;
                                            if (!fs::exists("/dev/full", ec)) return false;
                                            fs::create_symlink("/dev/full", fresh, ec);
                                            return !ec;
                                          }}
#endif
                             ),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StringDatabaseTest, SectionNameUpgradeRewritesFile) {
  WriteFile("[Zips]\r\nKey=Value\r\n[C:\\Work\\Grüße]\r\nFile.TXT=2 [X]\r\n[unclosed\r\nA=B\r\n");
  ASSERT_TRUE(db_.Init(path_));
  ASSERT_TRUE(db_.LowerCaseSectionNames());
  EXPECT_FALSE(db_.IsOpen());
  EXPECT_FALSE(db_.IsModified());
  // Everything between a '[' and the next ']' is lower-cased, even inside a value.
  EXPECT_EQ(ReadFile(), "[zips]\r\nKey=Value\r\n[c:\\work\\grüße]\r\nFile.TXT=2 [x]\r\n[unclosed\r\nA=B\r\n");

  ASSERT_TRUE(db_.Open(StringDatabase::kRead));
  EXPECT_EQ(db_.GetString("zips", "key"), "Value");
}

TEST_F(StringDatabaseTest, SectionNameUpgradeOfUnreachableFileFails) {
  ASSERT_TRUE(db_.Init(Utf8(dir_ / "missing" / "vpwbase.ini")));
  EXPECT_FALSE(db_.LowerCaseSectionNames());
  EXPECT_EQ(LastMessage().text, kCannotOpen);
}

TEST_F(StringDatabaseTest, Utf8PathsAndTextRoundTrip) {
  const fs::path folder = dir_ / U8("Grüße_日本");
  fs::create_directories(folder);
  path_ = Utf8(folder / "vpwdirs.ini");
  Load("");
  ASSERT_TRUE(db_.PutString("work_from_zip", "C:\\Zips\\Ärger.zip", "D:\\日本"));
  ASSERT_TRUE(db_.Close());
  EXPECT_EQ(ReadFile(), "\r\n[work_from_zip]\r\nC:\\Zips\\Ärger.zip=D:\\日本\r\n");

  StringDatabase again;
  ASSERT_TRUE(again.Init(path_));
  ASSERT_TRUE(again.Open(StringDatabase::kRead));
  EXPECT_EQ(again.GetString("work_from_zip", "c:\\zips\\ärger.zip", "none"), "none");  // ASCII case only
  EXPECT_EQ(again.GetString("work_from_zip", "c:\\zips\\Ärger.zip"), "D:\\日本");
}

}  // namespace
}  // namespace vp
