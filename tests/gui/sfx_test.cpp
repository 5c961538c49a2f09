// The zip self-extractor UZSFX32.EXE with a zip appended: extraction at once from the command
// line and through its dialog, hostile names and damaged data, a program that holds no zip, and a
// self-assembling first part that gathers its parts into the zip before extracting it.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/gui/driver.h"
#include "tools/sfx/sfx_ids.h"

namespace vpt {
namespace {

constexpr DWORD kExitWarning = 1, kExitBadArchive = 3, kExitCancelled = 80;
constexpr size_t kPartSize = 1'001'000;

uint32_t Crc32(const std::string& data) {
  uint32_t crc = 0xffffffffu;
  for (unsigned char c : data) {
    crc ^= c;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void Le(std::string& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out += char((v >> (8 * i)) & 0xff);
}

// A zip of stored entries, written here so names the zip program would refuse can go in.
std::string StoredZip(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::string local, central;
  for (const auto& [name, data] : entries) {
    const uint32_t offset = uint32_t(local.size()), crc = Crc32(data), size = uint32_t(data.size());
    std::string common;
    Le(common, 20, 2);      // version needed
    Le(common, 0, 2);       // flags
    Le(common, 0, 2);       // stored
    Le(common, 0x6000, 2);  // 12:00
    Le(common, 0x5a21, 2);  // 2025-01-01
    Le(common, crc, 4);
    Le(common, size, 4);
    Le(common, size, 4);
    Le(common, uint32_t(name.size()), 2);
    Le(common, 0, 2);  // extra
    Le(local, 0x04034b50, 4);
    local += common + name + data;
    Le(central, 0x02014b50, 4);
    Le(central, 20, 2);  // made by
    central += common;
    Le(central, 0, 2);  // comment
    Le(central, 0, 2);  // disk
    Le(central, 0, 2);  // internal attributes
    Le(central, 0, 4);  // external attributes
    Le(central, offset, 4);
    central += name;
  }
  std::string end;
  Le(end, 0x06054b50, 4);
  Le(end, 0, 4);
  Le(end, uint32_t(entries.size()), 2);
  Le(end, uint32_t(entries.size()), 2);
  Le(end, uint32_t(central.size()), 4);
  Le(end, uint32_t(local.size()), 4);
  Le(end, 0, 2);
  return local + central + end;
}

class Sfx : public ::testing::Test {
 protected:
  void SetUp() override {
    stub_ = ReadWholeFile(ProgramFolder() + "\\UZSFX32.EXE");
    ASSERT_GT(stub_.size(), 1000u) << "UZSFX32.EXE is not in the program folder";
  }
  std::string Path(const std::string& rel) const { return box_.Path(rel); }
  // The program made as Make .exe makes it: the extractor, then the zip unchanged.
  std::string MakeProgram(const std::string& name, const std::string& zip) {
    WriteBytes(Path(name), stub_ + zip);
    return Path(name);
  }
  // Runs `program` with `args` and, when a message box shows, checks it names `expected` and
  // closes it; returns the exit code.
  std::optional<DWORD> RunAtOnce(Velopak& run, const std::string& program, const std::string& args,
                                 const std::string& expected = "") {
    if (!run.Start(args, box_.Root(), program)) return std::nullopt;
    if (!expected.empty()) {
      std::optional<MessageBoxInfo> box = run.WaitMessageBox(30s);
      EXPECT_TRUE(box) << "no message for " << expected;
      if (box) {
        EXPECT_NE(box->text.find(expected), std::string::npos) << box->text;
        EXPECT_EQ(box->caption, "Self-Extracting Zip");
        run.PressButton(box->hwnd, IDOK);
      }
    }
    return run.WaitExit(60s);
  }

  Sandbox box_{"sfx"};
  std::string stub_;
};

// Made from a zip of zip.exe, run with -d and -y: every file byte for byte, no message; again
// without -o the existing files are kept and each one is reported; with -o they are replaced.
TEST_F(Sfx, ExtractsAtOnceFromTheCommandLine) {
  box_.MakeFolder("stage");
  box_.MakeFolder("stage\\sub");
  const std::string text = std::string(20000, 'a') + "end", noise = Noise(70000, 3);
  WriteBytes(Path("stage\\one.txt"), text);
  WriteBytes(Path("stage\\sub\\two.bin"), noise);
  ASSERT_TRUE(MakeZip(Path("stage"), "-q -r ..\\pack.zip one.txt sub"));
  const std::string program = MakeProgram("pack.exe", ReadWholeFile(Path("pack.zip")));

  Velopak run(box_);
  EXPECT_EQ(RunAtOnce(run, program, "-d \"" + Path("out dir") + "\" -y"), 0u);
  EXPECT_TRUE(ReadWholeFile(Path("out dir\\one.txt")) == text);
  EXPECT_TRUE(ReadWholeFile(Path("out dir\\sub\\two.bin")) == noise);
  EXPECT_TRUE(DialogsOf(run.Pid()).empty());

  WriteBytes(Path("out dir\\one.txt"), "changed");
  Velopak again(box_);
  EXPECT_EQ(RunAtOnce(again, program, "-y -d \"" + Path("out dir") + "\"",
                      "not replaced (use -o to overwrite): " + Path("out dir\\one.txt")),
            0u);
  EXPECT_EQ(ReadWholeFile(Path("out dir\\one.txt")), "changed");
  Velopak replace(box_);
  EXPECT_EQ(RunAtOnce(replace, program, "-y -o -d \"" + Path("out dir") + "\""), 0u);
  EXPECT_TRUE(ReadWholeFile(Path("out dir\\one.txt")) == text);
}

// Without -y the dialog asks: it describes the archive, offers the folder named after the program,
// and Extract with a folder typed in extracts there and says so; Cancel extracts nothing.
TEST_F(Sfx, ExtractsThroughItsDialog) {
  const std::string first = "first file", second = Noise(5000, 9);
  const std::string program =
      MakeProgram("Setup.exe", StoredZip({{"docs/", ""}, {"docs/first.txt", first}, {"second.bin", second}}));

  Velopak run(box_);
  ASSERT_TRUE(run.Start("", box_.Root(), program));
  std::optional<MessageBoxInfo> dlg = run.WaitDialog("Self-Extracting Zip", 20s);
  ASSERT_TRUE(dlg);
  EXPECT_EQ(DialogItemText(dlg->hwnd, IDC_SFX_CONTENTS), "Setup.exe: 2 files, 5,010 bytes");
  EXPECT_EQ(DialogItemText(dlg->hwnd, IDC_SFX_FOLDER), Path("Setup"));
  EXPECT_TRUE(GetDlgItem(dlg->hwnd, IDC_SFX_BROWSE));
  EXPECT_TRUE(GetDlgItem(dlg->hwnd, IDC_SFX_OVERWRITE));
  ASSERT_TRUE(run.EnterText(dlg->hwnd, IDC_SFX_FOLDER, Path("chosen\\deeper")));
  std::optional<MessageBoxInfo> done = run.WaitMessageBox(30s);
  ASSERT_TRUE(done);
  EXPECT_EQ(done->text, "2 files extracted to " + Path("chosen\\deeper") + ".");
  run.PressButton(done->hwnd, IDOK);
  EXPECT_EQ(run.WaitExit(20s), 0u);
  EXPECT_EQ(ReadWholeFile(Path("chosen\\deeper\\docs\\first.txt")), first);
  EXPECT_TRUE(ReadWholeFile(Path("chosen\\deeper\\second.bin")) == second);
  EXPECT_FALSE(PathExists(Path("Setup")));

  Velopak cancel(box_);
  ASSERT_TRUE(cancel.Start("", box_.Root(), program));
  dlg = cancel.WaitDialog("Self-Extracting Zip", 20s);
  ASSERT_TRUE(dlg);
  ASSERT_TRUE(cancel.PressButton(dlg->hwnd, IDCANCEL));
  EXPECT_EQ(cancel.WaitExit(20s), kExitCancelled);
  EXPECT_FALSE(PathExists(Path("Setup")));
}

// Names that point outside the folder are refused and reported; the others are extracted.
TEST_F(Sfx, HostileNamesWriteNothingOutside) {
  box_.MakeFolder("deep");
  const std::string program = MakeProgram("deep\\hostile.exe", StoredZip({{"../evil.txt", "evil"},
                                                                          {"sub/../../evil2.txt", "evil"},
                                                                          {"/rooted.txt", "evil"},
                                                                          {"C:/drive.txt", "evil"},
                                                                          {"good.txt", "good"}}));
  Velopak run(box_);
  EXPECT_EQ(RunAtOnce(run, program, "-y -d \"" + Path("deep\\out") + "\"", "../evil.txt"), kExitWarning);
  EXPECT_EQ(ReadWholeFile(Path("deep\\out\\good.txt")), "good");
  for (const char* outside :
       {"deep\\evil.txt", "evil.txt", "deep\\evil2.txt", "deep\\out\\evil2.txt", "rooted.txt", "deep\\out\\drive.txt"})
    EXPECT_FALSE(PathExists(Path(outside))) << outside;
}

// A byte of stored data flipped: the CRC error is reported (or, with -q, only the exit code says
// so) and the damaged file is not left behind.
TEST_F(Sfx, DamagedDataIsReported) {
  std::string zip = StoredZip({{"data.bin", Noise(4000, 5)}, {"fine.txt", "fine"}});
  zip[30 + 8 + 100] ^= 0x55;  // inside data.bin's bytes
  const std::string program = MakeProgram("damaged.exe", zip);
  struct Case {
    const char* args;
    const char* message;
  } cases[] = {{"-y", "CRC error"}, {"-y -q", ""}};
  for (const Case& c : cases) {
    const std::string out = Path(std::string("out") + (c.message[0] ? "1" : "2"));
    Velopak run(box_);
    EXPECT_EQ(RunAtOnce(run, program, std::string(c.args) + " -d \"" + out + "\"", c.message), kExitBadArchive)
        << c.args;
    EXPECT_FALSE(PathExists(out + "\\data.bin")) << c.args;
    EXPECT_EQ(ReadWholeFile(out + "\\fine.txt"), "fine") << c.args;
  }
}

TEST_F(Sfx, ProgramWithoutZipSaysSo) {
  const std::string program = MakeProgram("empty.exe", "");
  Velopak run(box_);
  std::optional<DWORD> code = RunAtOnce(run, program, "", "This program holds no zip archive.");
  ASSERT_TRUE(code);
  EXPECT_NE(*code, 0u);
}

// A zip of incompressible data cut into parts with the extractor in front of part 1: the first
// part writes x.zip (the zip byte for byte) and extracts it; with a part taken away it names the
// part and writes nothing.
TEST_F(Sfx, SelfAssemblingFirstPartJoinsItsParts) {
  // Parts of the smallest size when the extractor fits in one, else the smallest that hold it (the
  // split refuses parts too small for the extractor).
  const size_t part_size = std::max(kPartSize, (stub_.size() / 1000 + 10) * 1000);
  box_.MakeFolder("stage");
  box_.MakeFolder("parts");
  const std::string data = Noise(3'000'000, 11);
  WriteBytes(Path("stage\\noise.bin"), data);
  ASSERT_TRUE(MakeZip(Path("stage"), "-q ..\\x.zip noise.bin"));
  const std::string zip = ReadWholeFile(Path("x.zip"));
  ASSERT_GT(zip.size(), 2'900'000u);
  const std::string all = stub_ + zip;
  std::vector<std::string> parts;
  for (size_t at = 0, n = 1; at < all.size(); at += part_size, ++n) {
    char name[32];
    std::snprintf(name, sizeof name, n == 1 ? "x.%03zu.exe" : "x.%03zu", n);
    parts.push_back(Path(std::string("parts\\") + name));
    WriteBytes(parts.back(), all.substr(at, part_size));
  }
  ASSERT_GE(parts.size(), 3u);

  Velopak run(box_);
  EXPECT_EQ(RunAtOnce(run, parts[0], "-y -d \"" + Path("got") + "\""), 0u);
  EXPECT_TRUE(ReadWholeFile(Path("parts\\x.zip")) == zip) << "x.zip is the zip that was cut";
  EXPECT_TRUE(ReadWholeFile(Path("got\\noise.bin")) == data);

  ASSERT_TRUE(DeleteFileA(Path("parts\\x.zip").c_str()));
  ASSERT_TRUE(DeleteFileA(Path("parts\\x.002").c_str()));
  Velopak missing(box_);
  std::optional<DWORD> code = RunAtOnce(missing, parts[0], "-y -d \"" + Path("again") + "\"", "Part x.002 is missing.");
  ASSERT_TRUE(code);
  EXPECT_NE(*code, 0u);
  EXPECT_FALSE(PathExists(Path("parts\\x.zip")));
  EXPECT_FALSE(PathExists(Path("again")));
}

}  // namespace
}  // namespace vpt
