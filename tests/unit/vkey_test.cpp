#include "fileops/vkey.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace {

using vp::vkey::KeyStream;
using vp::vkey::Mix;

TEST(VKey, MixHalvesUntilOdd) {
  struct Case {
    int32_t s;
    int8_t ch;
    int32_t expected;
  };
  for (const Case& c : {Case{1, 97, 97}, Case{1, 0, 13}, Case{6, 2, 3}, Case{0x40000000, 4, 13}, Case{-4, 1, -1},
                        Case{3, -2, -3}, Case{0x7FFFFFFF, 2, -1}}) {
    EXPECT_EQ(Mix(c.s, c.ch), c.expected) << c.s << " x " << int(c.ch);
  }
}

TEST(VKey, ComputerKeyFromTheVolumeSerial) {
  // 1234567890: the fifth digit (5) starts the walk; characters change while the walk value is
  // below 17, and the last character stays.
  EXPECT_EQ(vp::vkey::ComputerKey(1234567890u), "gf3456xij0");
  // Serials with a short decimal text take '0' for the missing fifth character.
  EXPECT_EQ(vp::vkey::ComputerKey(12u), "b2");
  EXPECT_EQ(vp::vkey::ComputerKey(0xFFFFFFFFu), "^1");  // "-1"
  EXPECT_EQ(vp::vkey::ComputerKey(7u), "7");
}

TEST(VKey, DrawsRunThroughTheKeyWithTheEndAsAPosition) {
  KeyStream one("", "x");
  const int8_t k0 = int8_t(one.text()[0]);
  for (int8_t expected : {int8_t(0), k0, int8_t(0), k0, int8_t(0)}) EXPECT_EQ(one.Draw(), expected);
  KeyStream three("ab", "c");
  const std::string& k = three.text();
  for (int8_t expected : {int8_t(k[1]), int8_t(k[2]), int8_t(0), int8_t(k[0]), int8_t(k[1])})
    EXPECT_EQ(three.Draw(), expected);
  for (char c : three.text()) EXPECT_NE(c, '\0') << "a zero key character becomes 29";
}

std::string Noise(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, 0);
  for (char& c : s) c = char(rng());
  return s;
}

std::string RunTransform(const std::string& data, const std::string& base, const std::string& password, bool lock) {
  // A folder of each test's own: the tests may run side by side in separate processes.
  const auto dir = std::filesystem::temp_directory_path() /
                   ("vp_vkey_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
  std::filesystem::create_directories(dir);
  const std::string in_path = (dir / "in").string(), out_path = (dir / "out").string();
  std::ofstream(in_path, std::ios::binary).write(data.data(), std::streamsize(data.size()));
  {
    auto in = vp::zip::File::Open(in_path, "rb");
    auto out = vp::zip::File::Open(out_path, "wb");
    KeyStream key(base, password);
    EXPECT_EQ(vp::vkey::Transform(in, out, key, lock), vp::vkey::Status::kDone);
  }
  std::ifstream f(out_path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

TEST(VKey, LockThenUnlockRestoresEverySize) {
  const std::string mine = vp::vkey::ComputerKey(0x5A17C0DEu);
  for (size_t size : {0u, 1u, 2u, 3u, 511u, 512u, 513u, 1025u, 70001u}) {
    const std::string plain = Noise(size, unsigned(size));
    const std::string locked = RunTransform(plain, mine, "pin 4711", true);
    ASSERT_EQ(locked.size(), plain.size()) << size;
    if (size >= 16) {
      EXPECT_NE(locked, plain) << size;
    }
    EXPECT_TRUE(RunTransform(locked, mine, "pin 4711", false) == plain) << size;
    if (size >= 16) {
      EXPECT_FALSE(RunTransform(locked, mine, "pin 4712", false) == plain) << size << ": another password";
    }
  }
}

// A file locked on one computer with another person's key opens on that person's computer, where
// the key is its own; and the cipher depends on every byte before it.
TEST(VKey, AnotherPersonsKeyAndChaining) {
  const std::string theirs = vp::vkey::ComputerKey(987654321u);
  const std::string plain(2000, 'a');
  const std::string locked = RunTransform(plain, theirs, "", true);
  EXPECT_EQ(RunTransform(locked, theirs, "", false), plain);
  EXPECT_NE(locked.substr(0, 512), locked.substr(512, 512)) << "the state carries across blocks";
  std::string changed = plain;
  changed[0] = 'b';
  EXPECT_NE(RunTransform(changed, theirs, "", true).substr(1000), locked.substr(1000));
}

// The format is fixed: this vector (worked out apart from this code) must never change, or old
// locked files would no longer open.
TEST(VKey, KnownAnswer) {
  const std::string locked = RunTransform("Velopak!", "#9k!Rd2%", "secret", true);
  std::string hex;
  for (unsigned char c : locked) {
    char b[3];
    std::snprintf(b, sizeof b, "%02x", c);
    hex += b;
  }
  EXPECT_EQ(hex, "97bc57ff2859c49e");
}

}  // namespace
