// Whole-file commands in the window: split into parts (plain, zipped first, with the
// self-assembling first part) and merge back, a merge that names a missing part before it writes,
// zip-based and bundle-based self-extracting programs made with Make .exe, and compress mode's
// Compress and Expand.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "resources/resource_ids.h"
#include "tests/gui/driver.h"
#include "tools/sfx/sfx_ids.h"

namespace vpt {
namespace {

class Parts : public ::testing::Test {
 protected:
  void SetUp() override { box_.MakeFolder("zips"); }
  void Start(int mode_command) {
    box_.RememberFolders(box_.Path("zips"), box_.Work());
    ASSERT_TRUE(app_.Start());
    ASSERT_TRUE(app_.WaitMainWindow());
    app_.SendCommand(mode_command);
  }
  std::string work(const std::string& rel) const { return box_.Path("work\\" + rel); }
  std::string zips(const std::string& rel) const { return box_.Path("zips\\" + rel); }
  void SelectLeft(const std::string& row) { ASSERT_TRUE(app_.Select(IDC_ZIPLIST, {row})) << row; }
  // The input box titled `title`: its text checked when `expected` is given, then `answer` typed.
  void Input(const std::string& title, const std::string& answer, const char* expected = nullptr, int button = IDOK) {
    auto dlg = app_.WaitDialog(title, 20s);
    ASSERT_TRUE(dlg) << title;
    if (expected) {
      EXPECT_EQ(DialogItemText(dlg->hwnd, IDC_INPUT_EDIT), expected) << title;
    }
    ASSERT_TRUE(app_.EnterText(dlg->hwnd, IDC_INPUT_EDIT, answer, button));
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(dlg->hwnd); })) << title << " closed";
  }
  // The next message box: its text checked, then `button` pressed.
  MessageBoxInfo Answer(const std::string& text, int button, std::chrono::milliseconds timeout = 20s) {
    // The progress dialog of the work before the question is no message box.
    std::optional<MessageBoxInfo> msg;
    WaitFor(
        [&] {
          for (HWND d : DialogsOf(app_.Pid()))
            if (IsWindowVisible(d) && WindowText(d) != "Progress") {
              // A dialog still being made shows no text yet.
              MessageBoxInfo box = ReadMessageBox(d);
              if (box.text.empty()) continue;
              msg = box;
              return true;
            }
          return false;
        },
        timeout);
    EXPECT_TRUE(msg) << "no message box for: " << text;
    if (!msg) return {};
    EXPECT_EQ(msg->text, text) << "in \"" << msg->caption << "\"";
    app_.PressButton(msg->hwnd, button);
    WaitFor([&] { return !IsWindow(msg->hwnd); });
    return *msg;
  }
  bool Idle(std::chrono::milliseconds timeout = 60s) {
    return WaitFor([&] { return DialogsOf(app_.Pid()).empty() && app_.State(VPQ_BUSY) == 0; }, timeout);
  }
  std::string Joined(const std::vector<std::string>& names) const {
    std::string all;
    for (const std::string& n : names) all += ReadWholeFile(work(n));
    return all;
  }

  Sandbox box_{"parts"};
  Velopak app_{box_};
};

// A plain file is cut into parts of the size asked for (after a size below the minimum is refused
// and the zip question answered No), and merged back byte for byte; with a part taken away, the
// merge names it and writes nothing.
TEST_F(Parts, SplitIntoPartsAndMergeBack) {
  const std::string data = Noise(10'000'000, 1);
  WriteBytes(zips("data.bin"), data);
  Start(IDM_MODE_SPLIT);
  SelectLeft("data.bin");
  app_.Command(IDM_SPLIT);
  Input("Split File", "1000", "1457");
  Answer("Minimum split size is 1001 KB", IDOK);
  Input("Split File", "1457", "1000");
  Answer("Do you want to zip your file before splitting it (recommended)?", IDNO);
  ASSERT_TRUE(Idle());
  EXPECT_EQ(box_.ReadSetting("Paths", "splitsize"), "1457");
  std::vector<std::string> parts;
  for (int i = 1; i <= 7; ++i) parts.push_back("data.00" + std::to_string(i));
  for (int i = 0; i < 6; ++i) EXPECT_EQ(FileSizeOf(work(parts[size_t(i)])), 1'457'000) << parts[size_t(i)];
  EXPECT_EQ(FileSizeOf(work("data.007")), 10'000'000 - 6 * 1'457'000);
  EXPECT_FALSE(PathExists(work("data.008")));
  EXPECT_TRUE(Joined(parts) == data);

  // Merge from the first part alone: the rest are counted on.
  ASSERT_TRUE(WaitFor([&] { return app_.Select(IDC_FILELIST, {"data.001"}); }));
  app_.Command(IDM_MERGE);
  Input("Merge", "joined.bin", "data");
  ASSERT_TRUE(Idle());
  EXPECT_TRUE(ReadWholeFile(zips("joined.bin")) == data);

  // Part 3 lost: named before anything is written.
  ASSERT_TRUE(DeleteFileA(work("data.003").c_str()));
  app_.SendCommand(IDC_REFRESH);
  ASSERT_TRUE(WaitFor([&] { return app_.Select(IDC_FILELIST, {"data.001"}); }));
  app_.Command(IDM_MERGE);
  Input("Merge", "again.bin");
  MessageBoxInfo missing =
      Answer("A part of the merged file is missing or out of order: data.003\n\nNothing was merged.", IDOK);
  EXPECT_EQ(missing.caption, "Merge");
  ASSERT_TRUE(Idle());
  EXPECT_FALSE(PathExists(zips("again.bin")));

  // A first part named on the command line starts the merge in its folder.
  ASSERT_TRUE(app_.CloseAndWait());
  WriteBytes(work("data.003"), data.substr(2 * 1'457'000, 1'457'000));
  Velopak second(box_);
  ASSERT_TRUE(second.Start("\"" + work("data.001") + "\""));
  ASSERT_TRUE(second.WaitMainWindow());
  auto dlg = second.WaitDialog("Merge", 20s);
  ASSERT_TRUE(dlg);
  EXPECT_EQ(DialogItemText(dlg->hwnd, IDC_INPUT_EDIT), "data");
  ASSERT_TRUE(second.EnterText(dlg->hwnd, IDC_INPUT_EDIT, "fromparts.bin"));
  ASSERT_TRUE(WaitFor([&] { return DialogsOf(second.Pid()).empty() && second.State(VPQ_BUSY) == 0; }, 60s));
  EXPECT_TRUE(ReadWholeFile(work("fromparts.bin")) == data);
}

// A plain file zipped first by zip.exe, then split with the self-assembler: parts too small for
// the extractor are refused before anything is written; in parts of 1457 KB the parts joined give
// the extractor followed by the zip, the temporary program is gone, and the first part run on its
// own joins the parts into the zip and extracts the file.
TEST_F(Parts, ZippedFirstThenSplitWithTheSelfAssembler) {
  const std::string data = Noise(10'000'000, 2);
  WriteBytes(zips("report.dat"), data);
  Start(IDM_MODE_SPLIT);
  SelectLeft("report.dat");
  app_.Command(IDM_SPLIT);
  Input("Split File", "1001");
  Answer("Do you want to zip your file before splitting it (recommended)?", IDYES);
  Answer("Do you want to include the self-assembler, making the first of your split files an .exe?", IDYES, 60s);
  Input("Zip Self-Extract", "UZSFX32.EXE", "UZSFX32.EXE");
  const std::string stub = ReadWholeFile(ProgramFolder() + "\\UZSFX32.EXE");
  ASSERT_GT(stub.size(), 1'001'000u) << "the refusal below needs an extractor larger than the smallest part";
  const std::string needed = std::to_string(stub.size() / 1000 + 1);
  MessageBoxInfo refused = Answer("The self-assembler takes " + needed +
                                      " KB, more than a part of 1001 KB holds.  Split into parts of at least " + needed +
                                      " KB, or without the self-assembler.",
                                  IDOK);
  EXPECT_EQ(refused.caption, "Split Wizard");
  ASSERT_TRUE(Idle());
  ASSERT_TRUE(PathExists(zips("report.dat.zip")));
  EXPECT_FALSE(PathExists(zips("report.dat.zip.exe")));
  EXPECT_FALSE(PathExists(work("report.001.exe")));

  ASSERT_TRUE(WaitFor([&] { return app_.Select(IDC_ZIPLIST, {"report.dat.zip"}); }));
  app_.Command(IDM_SPLIT);
  Input("Split File", "1457", "1001");
  Answer("Do you want to include the self-assembler, making the first of your split files an .exe?", IDYES, 60s);
  Input("Zip Self-Extract", "UZSFX32.EXE", "UZSFX32.EXE");
  ASSERT_TRUE(Idle());
  EXPECT_FALSE(PathExists(zips("report.dat.zip.exe"))) << "the program made for the split is deleted";
  std::vector<std::string> parts = {"report.001.exe"};
  for (int i = 2; PathExists(work("report.00" + std::to_string(i))); ++i)
    parts.push_back("report.00" + std::to_string(i));
  ASSERT_GE(parts.size(), 7u);
  const std::string zip = ReadWholeFile(zips("report.dat.zip"));
  EXPECT_EQ(FileSizeOf(work("report.001.exe")), 1'457'000);
  EXPECT_TRUE(Joined(parts) == stub + zip);

  // The first part on its own: the zip put together beside it, then extracted.
  Velopak run(box_);
  ASSERT_TRUE(run.Start("-y -d \"" + box_.Path("got") + "\"", box_.Work(), work("report.001.exe")));
  EXPECT_EQ(run.WaitExit(120s), 0u);
  EXPECT_TRUE(ReadWholeFile(work("report.zip")) == zip);
  EXPECT_TRUE(ReadWholeFile(box_.Path("got\\report.dat")) == data);
}

// Make .exe in zip mode: the extractor followed by the zip, unchanged; the zip reader lists the
// program like the zip.  An older extractor is refused for a zip with a comment.
TEST_F(Parts, ZipBasedProgramAndTheOlderExtractors) {
  box_.MakeFolder("stage");
  box_.WriteFile("stage\\one.txt", "first file");
  box_.WriteFile("stage\\two.txt", "second file");
  ASSERT_TRUE(MakeZip(box_.Path("stage"), "-q " + zips("pack.zip") + " one.txt two.txt"));
  Start(IDM_MODE_ZIP);
  SelectLeft("pack.zip");
  app_.Command(IDM_MAKEEXE);
  Input("Zip Self-Extract", "UZSFX32.EXE", "UZSFX32.EXE");
  Answer("Done.", IDOK);
  ASSERT_TRUE(Idle());
  EXPECT_TRUE(ReadWholeFile(zips("pack.zip.exe")) ==
              ReadWholeFile(ProgramFolder() + "\\UZSFX32.EXE") + ReadWholeFile(zips("pack.zip")));

  // Again: the program exists, Cancel keeps it.
  SelectLeft("pack.zip");
  app_.Command(IDM_MAKEEXE);
  MessageBoxInfo overwrite = Answer("Overwrite above file", IDCANCEL);
  EXPECT_EQ(overwrite.caption, zips("pack.zip.exe"));
  ASSERT_TRUE(Idle());

  // Opened like a zip.
  app_.Command(IDM_OPEN_ZIP);
  ASSERT_TRUE(AnswerFileDialog(app_, zips("pack.zip.exe")));
  ASSERT_TRUE(WaitFor([&] { return app_.ContentRows().size() >= 2; }));
  EXPECT_EQ(EntryNames(zips("pack.zip.exe")), (std::set<std::string>{"one.txt", "two.txt"}));

  // Run: its dialog extracts into the folder typed there.
  Velopak program(box_);
  ASSERT_TRUE(program.Start("", box_.Root(), zips("pack.zip.exe")));
  std::optional<MessageBoxInfo> dlg = program.WaitDialog("Self-Extracting Zip", 20s);
  ASSERT_TRUE(dlg);
  ASSERT_TRUE(program.EnterText(dlg->hwnd, IDC_SFX_FOLDER, box_.Path("unpacked")));
  std::optional<MessageBoxInfo> done = program.WaitMessageBox(30s);
  ASSERT_TRUE(done);
  EXPECT_EQ(done->text, "2 files extracted to " + box_.Path("unpacked") + ".");
  program.PressButton(done->hwnd, IDOK);
  EXPECT_EQ(program.WaitExit(20s), 0u);
  EXPECT_EQ(ReadWholeFile(box_.Path("unpacked\\one.txt")), "first file");
  EXPECT_EQ(ReadWholeFile(box_.Path("unpacked\\two.txt")), "second file");

  // A zip with a comment and an older extractor (found in the companion folder set as "mydir").
  box_.MakeFolder("older");
  box_.WriteFile("older\\UNZIPSFX.EXE", "MZ");
  box_.WriteSetting("Paths", "mydir", box_.Path("older"));
  std::string commented = ReadWholeFile(zips("pack.zip"));
  const std::string note = "made for the test";
  commented[commented.size() - 2] = char(note.size());
  WriteBytes(zips("noted.zip"), commented + note);
  app_.SendCommand(IDC_REFRESH);
  ASSERT_TRUE(WaitFor([&] { return app_.Select(IDC_ZIPLIST, {"noted.zip"}); }));
  app_.Command(IDM_MAKEEXE);
  Input("Zip Self-Extract", "unzipsfx.exe");
  Answer(
      "This extractor cannot process a zip file containing comments.  Remove all file comments (via 'describe' "
      "button) and re-zip your file.",
      IDOK);
  ASSERT_TRUE(Idle());
  EXPECT_FALSE(PathExists(zips("noted.zip.exe")));

  // An extractor that is not there.
  SelectLeft("noted.zip");
  app_.Command(IDM_MAKEEXE);
  Input("Zip Self-Extract", "NOSUCH.EXE");
  EXPECT_EQ(Answer("Not Found!", IDOK).caption, "NOSUCH.EXE");
  ASSERT_TRUE(Idle());
}

// Make .exe in copy mode: the stub, the run parameters with their NUL byte, a record per selected
// file (name, three times, size, bytes) and the end marker; compressed by compress.exe when asked.
TEST_F(Parts, BundleBasedProgramPacksTheSelectedFiles) {
  box_.WriteFile("work\\a.txt", "alpha alpha alpha alpha");
  box_.WriteFile("work\\b.txt", "bravo");
  box_.WriteFile("work\\c.txt", "not packed");
  Start(IDM_MODE_COPY);
  ASSERT_TRUE(app_.Select(IDC_FILELIST, {"a.txt", "b.txt"}));
  app_.Command(IDM_MAKEEXE);
  Input("Make self-extracting", "setup.dat");
  Input("Win Self Expand", "setup.exe", "setup.exe");
  Input("Win Self Expand", "readme.txt", "install.exe");
  Answer("Skip user prompt for path creation & temp file deletion?", IDNO);
  Answer("Compress & bundle (YES), or just bundle (NO)", IDNO);
  ASSERT_TRUE(Idle());
  EXPECT_EQ(box_.ReadSetting("Paths", "wse_run"), "readme.txt");
  EXPECT_EQ(box_.ReadSetting("Paths", "unctype"), "UNC32.EXE");

  const std::string stub = ReadWholeFile(ProgramFolder() + "\\UNC32.EXE");
  const std::string made = ReadWholeFile(zips("setup.exe"));
  ASSERT_GT(made.size(), stub.size());
  EXPECT_TRUE(made.compare(0, stub.size(), stub) == 0);
  std::string rest = made.substr(stub.size());
  ASSERT_EQ(rest.compare(0, 11, std::string("readme.txt\0", 11)), 0);
  rest.erase(0, 11);
  auto record = [&](const std::string& name, const std::string& bytes) {
    ASSERT_EQ(rest.compare(0, name.size() + 1, name + '\0'), 0) << name;
    rest.erase(0, name.size() + 1);
    HANDLE h = CreateFileA(work(name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    FILETIME t[3];
    GetFileTime(h, &t[0], &t[1], &t[2]);
    CloseHandle(h);
    EXPECT_EQ(memcmp(rest.data() + 16, &t[2], 8), 0) << name << ": last write time";
    uint32_t size;
    memcpy(&size, rest.data() + 24, 4);
    EXPECT_EQ(size, bytes.size()) << name;
    EXPECT_EQ(rest.substr(28, size), bytes) << name;
    rest.erase(0, 28 + size);
  };
  record("a.txt", "alpha alpha alpha alpha");
  record("b.txt", "bravo");
  EXPECT_EQ(rest, std::string("///END\0", 7));

  // Compressed: the payload after the parameters is SZDD made by compress.exe.
  ASSERT_TRUE(app_.Select(IDC_FILELIST, {"a.txt", "b.txt"}));
  app_.Command(IDM_MAKEEXE);
  Input("Make self-extracting", "packed");
  Input("Win Self Expand", "packed.exe", "packed.exe");
  Input("Win Self Expand", "go.exe /quiet", "readme.txt");
  Answer("Skip user prompt for path creation & temp file deletion?", IDYES);
  Input("Win Self Expand", "");
  Answer("Compress & bundle (YES), or just bundle (NO)", IDYES);
  ASSERT_TRUE(Idle());
  EXPECT_EQ(box_.ReadSetting("Paths", "wse_run"), "go.exe /quiet,auto");
  const std::string packed = ReadWholeFile(zips("packed.exe"));
  const std::string params("go.exe /quiet,auto\0", 19);
  ASSERT_GT(packed.size(), stub.size() + params.size() + 8);
  EXPECT_EQ(packed.compare(stub.size(), params.size(), params), 0);
  EXPECT_EQ(packed.compare(stub.size() + params.size(), 8, "SZDD\x88\xF0\x27\x33"), 0);
  EXPECT_FALSE(PathExists(box_.Path("profile\\~tmp1")));

  // Both programs expand again: the files with their bytes and last-write times.
  auto last_write = [](const std::string& path) {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    FILETIME t[3] = {};
    GetFileTime(h, &t[0], &t[1], &t[2]);
    CloseHandle(h);
    return uint64_t(t[2].dwHighDateTime) << 32 | t[2].dwLowDateTime;
  };
  for (const char* made : {"setup.exe", "packed.exe"}) {
    const std::string out = box_.Path(std::string("expanded-") + made);
    Velopak program(box_);
    ASSERT_TRUE(program.Start("-d \"" + out + "\" -n -k", box_.Root(), zips(made)));
    EXPECT_EQ(program.WaitExit(30s), std::optional<DWORD>(0)) << made;
    for (const char* name : {"a.txt", "b.txt"}) {
      EXPECT_EQ(ReadWholeFile(out + "\\" + name), ReadWholeFile(work(name))) << made << ": " << name;
      EXPECT_EQ(last_write(out + "\\" + name), last_write(work(name))) << made << ": " << name;
    }
    EXPECT_FALSE(PathExists(out + "\\c.txt")) << made;
  }
}

// Compress mode: Compress writes compressed copies into the zip folder with compress.exe; Expand
// restores them with the platform's LZ functions (also a file compressed by another tool), and a
// file that is not compressed is copied with a note.
TEST_F(Parts, CompressAndExpandInCompressMode) {
  std::string text;
  for (int i = 0; i < 200; ++i) text += "line " + std::to_string(i % 7) + " of a compressible text file\r\n";
  box_.WriteFile("work\\notes.txt", text);
  Start(IDM_MODE_COMPRESS);
  ASSERT_TRUE(app_.Select(IDC_FILELIST, {"notes.txt"}));
  app_.Command(IDC_ZIP);
  EXPECT_EQ(Answer("notes.txt", IDOK).caption, "Compress to " + box_.Path("zips"));
  std::string compressed;
  WaitFor(
      [&] {
        for (const std::string& row : app_.ListItems(IDC_ZIPLIST))
          if (row.rfind("notes.", 0) == 0) compressed = row;
        return !compressed.empty();
      },
      30s);
  ASSERT_TRUE(Idle());
  ASSERT_FALSE(compressed.empty()) << "a compressed copy in the zip folder";
  EXPECT_EQ(compressed.back(), '_');
  EXPECT_EQ(ReadWholeFile(zips(compressed)).compare(0, 4, "SZDD"), 0);

  // Expanded into the working folder under its own name again.
  ASSERT_TRUE(DeleteFileA(work("notes.txt").c_str()));
  std::string fixture = std::string(VP_SOURCE_DIR) + "/tests/fixtures/lz/";
  for (char& c : fixture)
    if (c == '/') c = '\\';
  ASSERT_TRUE(CopyFileA(("Z:" + fixture + "poem.txt_").c_str(), zips("poem.txt_").c_str(), FALSE));
  box_.WriteFile("zips\\plain.txt", "not compressed");
  app_.SendCommand(IDC_REFRESH);
  ASSERT_TRUE(WaitFor([&] { return app_.Select(IDC_ZIPLIST, {compressed, "poem.txt_"}); }));
  app_.Command(IDC_UNZIP);
  // The command is posted: wait for its result, not only for a quiet window.
  const std::string poem = ReadWholeFile("Z:" + fixture + "poem.txt");
  ASSERT_FALSE(poem.empty());
  EXPECT_TRUE(WaitFor([&] { return ReadWholeFile(work("notes.txt")) == text; }, 30s));
  EXPECT_TRUE(WaitFor([&] { return ReadWholeFile(work("poem.txt")) == poem; }, 30s));
  ASSERT_TRUE(Idle());

  // Not compressed: copied, with the note.
  ASSERT_TRUE(app_.Select(IDC_ZIPLIST, {"plain.txt"}));
  app_.Command(IDC_UNZIP);
  EXPECT_EQ(Answer("Note: file length didn't increase.", IDOK).caption, zips("plain.txt"));
  ASSERT_TRUE(Idle());
  EXPECT_EQ(ReadWholeFile(work("plain.txt")), "not compressed");

  // The same folder on both sides.
  app_.SendCommand(IDC_TOWORKSIDE);
  ASSERT_TRUE(WaitFor([&] { return app_.Text(IDC_WORKPATH) == box_.Path("zips"); }));
  app_.Command(IDC_ZIP);
  EXPECT_EQ(Answer("Cannot compress a file to itself.", IDOK).caption, "Source & destination are the same.");
}

}  // namespace
}  // namespace vpt
