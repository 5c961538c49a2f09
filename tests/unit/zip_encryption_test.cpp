// Encrypted entries through the engine: AES and ZipCrypto round trips on both write paths (whole
// buffers and the chunked stream), the stream cipher in pieces, and the password questions of an
// extraction (asked again after a wrong answer, Cancel skips the encrypted entries).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <vector>

#include "zip/aes_crypt.h"
#include "zip/directory.h"
#include "zip/extract_job.h"
#include "zip/u8path.h"
#include "zip/update_job.h"

namespace vp::zip {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// Binary mode stores the bytes unchanged, with no newline translation, so ReadAll compares
// exactly.
void WriteAll(const fs::path& p, const std::string& s) {
  std::ofstream f(p, std::ios::binary);
  f << s;
}

// Seeded, so a given seed yields the same hard-to-compress bytes on every run.
std::string Noise(size_t n, unsigned seed) {
  std::mt19937 g(seed);
  std::string s(n, '\0');
  for (char& c : s) c = char(g());
  return s;
}

// Numbered lines cut to exactly n bytes: text that compresses well, unlike Noise.
std::string Text(size_t n) {
  std::string s;
  for (size_t i = 0; s.size() < n; ++i) s += "line " + std::to_string(i) + " of some text\n";
  s.resize(n);
  return s;
}

class ZipEncryption : public ::testing::Test {
 protected:
  // The folder is named after the running test and wiped first, so files from an earlier run
  // cannot mix in; src holds the inputs and out the extracted files.
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("vp_zip_encryption_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "src");
    fs::create_directories(dir_ / "out");
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Writes each file into src and adds it to t.zip; a nullopt password adds it unencrypted. A
  // second call adds to the same archive. The ASSERT here returns only from this helper, not from
  // the calling test.
  void AddFiles(const std::map<std::string, std::string>& files, int level, std::optional<std::string> password,
                Encryption kind = Encryption::kAes256) {
    UpdateOptions o;
    o.zip_path = U8String(dir_ / "t.zip");
    o.base_dir = U8String(dir_ / "src");
    o.level = level;
    o.password = std::move(password);
    o.encryption = kind;
    for (const auto& [name, data] : files) {
      WriteAll(dir_ / "src" / name, data);
      o.names.push_back(name);
    }
    JobEvents ev;
    JobResult r = UpdateArchive(o, ev);
    ASSERT_EQ(r.code, kExitOk) << r.message;
  }

  // Always reads t.zip into out with overwriting on; warnings are collected only when a vector is
  // passed.
  JobResult ExtractWith(ExtractOptions x, std::vector<std::string>* warnings = nullptr) {
    x.zip_path = U8String(dir_ / "t.zip");
    x.dest_dir = U8String(dir_ / "out");
    x.overwrite = OverwriteMode::kAlways;
    JobEvents ev;
    ev.warning = [&](const std::string& s) {
      if (warnings) warnings->push_back(s);
    };
    return ExtractArchive(x, ev);
  }

  fs::path dir_;
};

// Level 0 stores the data and level 6 compresses it, so each cipher is tried on both kinds of
// entry.
struct RoundTrip {
  const char* label;
  Encryption kind;
  int level;
};

class EncryptedRoundTrip : public ZipEncryption, public ::testing::WithParamInterface<RoundTrip> {};

TEST_P(EncryptedRoundTrip, BothWritePathsReadBack) {
  const RoundTrip& c = GetParam();
  // 17 MiB goes through the chunked stream; the others are compressed whole on the workers.
  std::map<std::string, std::string> files = {{"empty.txt", ""},
                                              {"one.txt", "x"},
                                              {"text.txt", Text(300000)},
                                              {"noise.bin", Noise(70000, 1)},
                                              {"large.txt", Text(17 << 20)}};
  AddFiles(files, c.level, "pass word", c.kind);
  auto src = FileSource::Open(U8String(dir_ / "t.zip"));
  ReadResult rr = ReadArchive(*src);
  ASSERT_EQ(rr.status, ReadStatus::kOk);
  for (const Entry& e : rr.archive.entries) {
    EXPECT_TRUE(e.IsEncrypted()) << e.name;
    // AES entries carry kMethodAes as their method, while ZipCrypto entries keep their own
    // compression method.
    EXPECT_EQ(e.method == kMethodAes, c.kind == Encryption::kAes256) << e.name;
  }
  ExtractOptions x;
  x.password = "pass word";
  JobResult r = ExtractWith(x);
  ASSERT_EQ(r.code, kExitOk) << r.message;
  for (const auto& [name, data] : files) EXPECT_EQ(ReadAll(dir_ / "out" / name), data) << name;

  // Differs only in the case of the last letter.
  x.password = "pass worD";
  std::vector<std::string> warnings;
  // Clears the earlier output so that only files written by this wrong-password run are counted
  // below.
  fs::remove_all(dir_ / "out");
  const int code = ExtractWith(x, &warnings).code;
  // With AES, every entry is refused with a warning and nothing is written.
  if (c.kind == Encryption::kAes256) {
    EXPECT_EQ(code, kExitBadPassword);
    EXPECT_EQ(warnings.size(), files.size());
    EXPECT_TRUE(fs::is_empty(dir_ / "out"));
    return;
  }
  // ZipCrypto's one check byte lets a wrong password through once in 256 entries: such an entry
  // then fails its CRC, or, when it is empty, extracts empty.  Nothing else is written.
  EXPECT_NE(code, kExitOk);
  // Every file that got past the check byte must be empty. Warnings plus written files must equal
  // the number of entries, so each entry either warned or was written.
  size_t written = 0;
  for (const auto& f : fs::directory_iterator(dir_ / "out")) {
    ++written;
    EXPECT_EQ(fs::file_size(f.path()), 0u) << f.path();
  }
  EXPECT_EQ(warnings.size() + written, files.size());
}

// The name lambda turns each label into the test's suffix, for example .../Aes.
INSTANTIATE_TEST_SUITE_P(Table, EncryptedRoundTrip,
                         ::testing::Values(RoundTrip{"Aes", Encryption::kAes256, 6},
                                           RoundTrip{"AesStored", Encryption::kAes256, 0},
                                           RoundTrip{"ZipCrypto", Encryption::kZipCrypto, 6},
                                           RoundTrip{"ZipCryptoStored", Encryption::kZipCrypto, 0}),
                         [](const auto& i) { return std::string(i.param.label); });

// Steps of 1, 15, 17, 4096 and 333 cover 4462 bytes, and the last call takes the other 5538.
// Encryption and the authentication code must come out the same however the data is split.
TEST(AesEntryCipherTest, PiecesMatchOneCallAndTheCodeSeesEveryBit) {
  const uint8_t salt[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  const std::string plain = Noise(10000, 2);  // crosses the cipher's batch of key stream
  for (uint8_t strength : {1, 2, 3}) {
    AesEntryCipher whole("pw", strength, salt), pieces("pw", strength, salt);
    std::string a = plain, b = plain;
    whole.Encrypt(reinterpret_cast<uint8_t*>(a.data()), a.size());
    size_t at = 0;
    for (size_t step : {1, 15, 17, 4096, 333}) {
      pieces.Encrypt(reinterpret_cast<uint8_t*>(b.data() + at), step);
      at += step;
    }
    pieces.Encrypt(reinterpret_cast<uint8_t*>(b.data() + at), b.size() - at);
    ASSERT_EQ(a, b) << int(strength);
    EXPECT_NE(a, plain);
    uint8_t code[kAesCodeSize];
    // The reader, which only decrypts, matches this code below, so the code is computed over the
    // encrypted bytes.
    whole.Code(code);
    EXPECT_TRUE(pieces.CodeMatches(code));

    AesEntryCipher reader("pw", strength, salt), tampered("pw", strength, salt);
    std::string c = a;
    reader.Decrypt(reinterpret_cast<uint8_t*>(c.data()), c.size());
    EXPECT_EQ(c, plain);
    EXPECT_TRUE(reader.CodeMatches(code));
    std::string d = a;
    d[5000] ^= 1;
    // Authenticate feeds the code without decrypting; a single flipped bit at 5000 must change it.
    tampered.Authenticate(reinterpret_cast<const uint8_t*>(d.data()), d.size());
    EXPECT_FALSE(tampered.CodeMatches(code));
    // A password differing only in one letter's case must give a different two-byte verifier.
    AesEntryCipher other("pW", strength, salt);
    EXPECT_NE(std::string(reinterpret_cast<const char*>(other.verifier()), 2),
              std::string(reinterpret_cast<const char*>(whole.verifier()), 2));
  }
}

TEST(AesExtraTest, ParsesOnlyKnownVersionsAndStrengths) {
  AesInfo info;
  info.method = kMethodDeflated;
  // Default AesInfo fields give version 2 and strength 256, as checked below.
  std::string block = AesExtraBytes(info);
  auto back = ParseAesExtra(block);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->version, kAesVersion2);
  EXPECT_EQ(back->strength, kAesStrength256);
  EXPECT_EQ(back->method, kMethodDeflated);
  // Each copy changes one byte, at 8 for strength, 4 for version or 6 for vendor, and each copy
  // must be refused, as must empty input.
  std::string bad_strength = block, bad_version = block, bad_vendor = block;
  bad_strength[8] = 4;
  bad_version[4] = 3;
  bad_vendor[6] = 'X';
  EXPECT_FALSE(ParseAesExtra(bad_strength));
  EXPECT_FALSE(ParseAesExtra(bad_version));
  EXPECT_FALSE(ParseAesExtra(bad_vendor));
  EXPECT_FALSE(ParseAesExtra(""));
}

TEST_F(ZipEncryption, WrongAnswerIsAskedAgainThenTheRightOneExtracts) {
  AddFiles({{"a.txt", Text(5000)}, {"b.txt", Text(7000)}}, 6, "right");
  std::vector<std::pair<std::string, bool>> asked;
  std::vector<std::string> answers = {"wrong", "right"};
  ExtractOptions x;
  // One worker keeps the questions in a fixed order, so the first can be checked as not repeated
  // and the second as repeated.
  x.threads = 1;
  // Records each question with its entry name and again flag, and hands out the answers front to
  // back.
  x.ask_password = [&](const std::string& entry, bool again) -> std::optional<std::string> {
    asked.emplace_back(entry, again);
    std::string a = answers.front();
    answers.erase(answers.begin());
    return a;
  };
  JobResult r = ExtractWith(x);
  EXPECT_EQ(r.code, kExitOk) << r.message;
  ASSERT_EQ(asked.size(), 2u) << "one question, one more after the wrong answer; then the password is kept";
  EXPECT_FALSE(asked[0].second);
  EXPECT_TRUE(asked[1].second);
  EXPECT_EQ(ReadAll(dir_ / "out" / "a.txt"), Text(5000));
  EXPECT_EQ(ReadAll(dir_ / "out" / "b.txt"), Text(7000));
}

// Two AddFiles calls put one plain entry and one encrypted entry into the same archive.
TEST_F(ZipEncryption, CancelSkipsTheEncryptedEntriesOnly) {
  AddFiles({{"plain.txt", "open"}}, 6, std::nullopt);
  AddFiles({{"secret.txt", "hidden"}}, 6, "pw");
  int questions = 0;
  ExtractOptions x;
  // Returning nullopt is the Cancel answer; it is asked once, and the plain entry must still
  // extract.
  x.ask_password = [&](const std::string&, bool) -> std::optional<std::string> {
    ++questions;
    return std::nullopt;
  };
  std::vector<std::string> warnings;
  JobResult r = ExtractWith(x, &warnings);
  EXPECT_EQ(r.code, kExitBadPassword);
  EXPECT_EQ(questions, 1);
  EXPECT_EQ(ReadAll(dir_ / "out" / "plain.txt"), "open");
  EXPECT_FALSE(fs::exists(dir_ / "out" / "secret.txt"));
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("no password given: secret.txt"), std::string::npos) << warnings[0];
}

// Every answer is wrong and different. After kPasswordTries questions the job gives up, and the
// existing file keeps its contents even though overwriting is on.
TEST_F(ZipEncryption, RepeatedWrongAnswersGiveUpAndKeepTheOldFile) {
  AddFiles({{"a.txt", "new contents"}}, 6, "right");
  WriteAll(dir_ / "out" / "a.txt", "old");
  int questions = 0;
  ExtractOptions x;
  x.ask_password = [&](const std::string&, bool) -> std::optional<std::string> {
    ++questions;
    return "wrong" + std::to_string(questions);
  };
  EXPECT_EQ(ExtractWith(x).code, kExitBadPassword);
  EXPECT_EQ(questions, kPasswordTries);
  EXPECT_EQ(ReadAll(dir_ / "out" / "a.txt"), "old");
}

}  // namespace
}  // namespace vp::zip
