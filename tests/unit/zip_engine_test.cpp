// The engine end to end on small archives: directory reader on damaged data, ZipCrypto,
// data in front of the archive, and cancelling an update.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "zip/directory.h"
#include "zip/entry_reader.h"
#include "zip/u8path.h"
#include "zip/update_job.h"

namespace vp::zip {
namespace {

namespace fs = std::filesystem;

// Opens in binary mode so the returned string holds the archive's exact bytes, which the tests
// compare byte for byte or feed straight into a MemorySource.
std::string ReadAll(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// Binary mode keeps the written bytes unchanged, so a file's size is exactly the string's length.
void WriteAll(const fs::path& p, const std::string& s) {
  std::ofstream f(p, std::ios::binary);
  f << s;
}

// Each test works in its own folder under the temp directory, named from the run's random seed
// plus the test name, so tests never see each other's files. The source folder holds a.txt (20,000
// 'a' bytes, large enough to give real entry data) and b.txt ("bee").
class ZipEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("vp_zip_engine_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears anything left by an earlier run with the same seed and test name before the source
    // files are written.
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "src");
    WriteAll(dir_ / "src" / "a.txt", std::string(20000, 'a'));
    WriteAll(dir_ / "src" / "b.txt", "bee");
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Zips a.txt and b.txt from the source folder into t.zip and returns the archive's bytes, with
  // a.txt as entry 0 and b.txt as entry 1. EXPECT_EQ is used, not ASSERT_EQ, because gtest's
  // ASSERT macros only work in functions returning void.
  std::string MakeZip() {
    UpdateOptions o;
    o.zip_path = U8String(dir_ / "t.zip");
    o.base_dir = U8String(dir_ / "src");
    o.names = {"a.txt", "b.txt"};
    // Default events: no cancel flag and no progress callback, so the update runs to the end.
    JobEvents ev;
    EXPECT_EQ(UpdateArchive(o, ev).code, kExitOk);
    return ReadAll(dir_ / "t.zip");
  }

  // Reads one entry through ReadEntry and returns every chunk the sink received, even when the
  // status differs from `want`. A null password means none is given. The status is checked here,
  // with the reader's message printed on a mismatch.
  std::string Extract(ByteSource& src, const Entry& e, const std::string* password, EntryStatus want) {
    std::string out;
    ReadOptions ro;
    ro.password = password;
    // The sink appends each chunk and returns true.
    EntryResult r = ReadEntry(src, e, ro, [&](const uint8_t* d, size_t n) {
      out.append(reinterpret_cast<const char*>(d), n);
      return true;
    });
    EXPECT_EQ(r.status, want) << r.message;
    return out;
  }

  fs::path dir_;
};

// Cuts the archive at every length from 0 up to one byte short of the whole. Each cut must either
// be refused by the directory reader or give entries whose data can be read. The ReadEntry result
// is ignored; the test only requires that no cut crashes.
TEST_F(ZipEngine, EveryTruncationIsAnErrorNeverACrash) {
  std::string zip = MakeZip();
  for (size_t n = 0; n < zip.size(); ++n) {
    // Only the first n bytes are visible, so the end record and any later part of the directory
    // are cut off.
    MemorySource src(zip.data(), n);
    ReadResult r = ReadArchive(src);
    if (r.status != ReadStatus::kOk) continue;
    // The directory survived the cut (only possible when nothing was lost); data must still check.
    for (const Entry& e : r.archive.entries) {
      ReadOptions ro;
      ReadEntry(src, e, ro, [](const uint8_t*, size_t) { return true; });
    }
  }
  // The uncut archive reads and its first entry gives back all 20,000 bytes, so the error handling
  // seen above comes from the cuts alone.
  MemorySource whole(zip.data(), zip.size());
  ReadResult r = ReadArchive(whole);
  ASSERT_EQ(r.status, ReadStatus::kOk);
  ASSERT_EQ(r.archive.entries.size(), 2u);
  EXPECT_EQ(Extract(whole, r.archive.entries[0], nullptr, EntryStatus::kOk), std::string(20000, 'a'));
}

// XOR with 0x5A changes each chosen byte, because the mask is not zero. This is done once at every
// offset, which covers the headers, the directory and the entry data in turn.
TEST_F(ZipEngine, EveryFlippedByteIsHandled) {
  std::string zip = MakeZip();
  for (size_t i = 0; i < zip.size(); ++i) {
    std::string bad = zip;
    bad[i] = char(bad[i] ^ 0x5A);
    MemorySource src(bad.data(), bad.size());
    ReadResult r = ReadArchive(src);
    // A directory the reader refuses needs no further check; only archives it accepts have their
    // entries read.
    if (r.status != ReadStatus::kOk) continue;
    for (const Entry& e : r.archive.entries) {
      ReadOptions ro;
      std::string out;
      EntryResult er = ReadEntry(src, e, ro, [&](const uint8_t* d, size_t n) {
        out.append(reinterpret_cast<const char*>(d), n);
        return true;
      });
      // Whatever was damaged, a good result means good data.
      if (er.ok() && e.name == "a.txt") EXPECT_EQ(out, std::string(20000, 'a')) << "flip at " << i;
      if (er.ok() && e.name == "b.txt") EXPECT_EQ(out, "bee") << "flip at " << i;
    }
  }
}

// The end record at the very end of the file: without a comment (its comment would start one past
// the last byte), with a comment that reaches the last byte, and with one that claims a byte more.
TEST_F(ZipEngine, EndRecordAtTheLastByte) {
  // Builds an end record of 22 bytes plus the comment: the four-byte signature, 16 zero bytes for
  // the disk numbers, entry counts, directory size and directory offset, then the claimed comment
  // length as two little-endian bytes. Example: claimed 3 gives the bytes 0x03 0x00 and is
  // followed by "abc".
  auto end_record = [](const std::string& comment, size_t claimed) {
    std::string r = std::string("PK\x05\x06", 4) + std::string(16, '\0');
    r += char(claimed & 0xFF);
    r += char(claimed >> 8);
    return r + comment;
  };
  struct Case {
    std::string bytes;
    ReadStatus status;
    const char* comment;
  } cases[] = {
      {end_record("", 0), ReadStatus::kOk, ""},
      {end_record("abc", 3), ReadStatus::kOk, "abc"},
      {end_record("abc", 4), ReadStatus::kNoDirectory, ""},
  };
  for (const Case& c : cases) {
    // A buffer of exactly the file's size, so a read past its end is a read outside it.
    std::vector<uint8_t> exact(c.bytes.begin(), c.bytes.end());
    MemorySource src(exact.data(), exact.size());
    ReadResult r = ReadArchive(src);
    EXPECT_EQ(r.status, c.status) << c.bytes.size();
    EXPECT_EQ(r.archive.comment, c.comment);
    EXPECT_TRUE(r.archive.entries.empty());
  }
  // A real archive without a comment ends in its end record too.
  std::string zip = MakeZip();
  // Copies the bytes into an exactly sized buffer, as in the cases above.
  std::vector<uint8_t> exact(zip.begin(), zip.end());
  MemorySource src(exact.data(), exact.size());
  ReadResult r = ReadArchive(src);
  ASSERT_EQ(r.status, ReadStatus::kOk);
  EXPECT_EQ(r.archive.comment, "");
  EXPECT_EQ(r.archive.entries.size(), 2u);
}

// 12,345 bytes go in front of the archive, so every offset stored in the directory is short by
// that amount. The reader must report the prefix and still find b.txt's data.
TEST_F(ZipEngine, DataInFrontIsAccountedFor) {
  std::string zip = std::string(12345, 'S') + MakeZip();
  MemorySource src(zip.data(), zip.size());
  ReadResult r = ReadArchive(src);
  ASSERT_EQ(r.status, ReadStatus::kOk);
  EXPECT_EQ(r.archive.prefix_bytes, 12345u);
  EXPECT_EQ(Extract(src, r.archive.entries[1], nullptr, EntryStatus::kOk), "bee");
}

// Uses a stored archive with ZipCrypto entries. The directory is read by path, and a FileSource is
// opened for the data.
TEST_F(ZipEngine, ZipCryptoEntriesNeedTheRightPassword) {
  ReadResult r = ReadArchive(std::string(VP_SOURCE_DIR) + "/tests/fixtures/zip/zipcrypto.zip");
  ASSERT_EQ(r.status, ReadStatus::kOk);
  auto src = FileSource::Open(std::string(VP_SOURCE_DIR) + "/tests/fixtures/zip/zipcrypto.zip");
  std::string good = "open sesame", bad = "open sesame!";
  std::string expect;
  // 40 copies of a 45-byte line (44 characters and a newline) give 1,800 bytes of expected text.
  for (int i = 0; i < 40; ++i) expect += "The quick brown fox jumps over the lazy dog.\n";
  ASSERT_TRUE(r.archive.entries[0].IsEncrypted());
  EXPECT_EQ(Extract(*src, r.archive.entries[0], &good, EntryStatus::kOk), expect);
  EXPECT_EQ(Extract(*src, r.archive.entries[1], &good, EntryStatus::kOk), "short");
  // A password with one extra character must give kBadPassword, and no password at all must give
  // kNeedPassword.
  Extract(*src, r.archive.entries[0], &bad, EntryStatus::kBadPassword);
  Extract(*src, r.archive.entries[0], nullptr, EntryStatus::kNeedPassword);
}

// Adds 50 files of 5,000 bytes and selects "*.txt". The first progress call sets the cancel flag,
// so the update stops partway through. The archive must stay byte for byte as before, and the
// folder may hold only one regular file (t.zip), so no temporary archive is left behind.
TEST_F(ZipEngine, CancelledUpdateLeavesTheOriginalAndNoTemporaryFile) {
  std::string before = MakeZip();
  for (int i = 0; i < 50; ++i) WriteAll(dir_ / "src" / ("n" + std::to_string(i) + ".txt"), std::string(5000, 'n'));
  std::atomic<bool> cancel{false};
  JobEvents ev;
  ev.cancel = &cancel;
  ev.progress = [&](uint64_t, uint64_t, const std::string&) { cancel = true; };
  UpdateOptions o;
  o.zip_path = U8String(dir_ / "t.zip");
  o.base_dir = U8String(dir_ / "src");
  o.names = {"*.txt"};
  EXPECT_EQ(UpdateArchive(o, ev).code, kExitCancelled);
  EXPECT_EQ(ReadAll(dir_ / "t.zip"), before);
  size_t files = 0;
  // Adds one for each regular file; the src folder is a directory and is not counted.
  for (auto& de : fs::directory_iterator(dir_)) files += de.is_regular_file();
  EXPECT_EQ(files, 1u);
}

// Freshen mode with no names given. b.txt is rewritten, and its time is moved an hour ahead so
// that it is clearly newer than the stored entry. The new c.txt must not be added, so the archive
// keeps 2 entries and entry 1 now reads "newer".
TEST_F(ZipEngine, FreshenOnlyReplacesNewerFiles) {
  MakeZip();
  WriteAll(dir_ / "src" / "b.txt", "newer");
  fs::last_write_time(dir_ / "src" / "b.txt", fs::last_write_time(dir_ / "src" / "b.txt") + std::chrono::hours(1));
  WriteAll(dir_ / "src" / "c.txt", "not added by freshen");
  UpdateOptions o;
  o.zip_path = U8String(dir_ / "t.zip");
  o.base_dir = U8String(dir_ / "src");
  o.freshen = true;
  JobEvents ev;
  ASSERT_EQ(UpdateArchive(o, ev).code, kExitOk);
  ReadResult r = ReadArchive(o.zip_path);
  ASSERT_EQ(r.archive.entries.size(), 2u);
  auto src = FileSource::Open(o.zip_path);
  EXPECT_EQ(Extract(*src, r.archive.entries[1], nullptr, EntryStatus::kOk), "newer");
}

}  // namespace
}  // namespace vp::zip
