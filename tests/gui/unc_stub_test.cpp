// The self-expanding stub UNC32.EXE: programs made of the stub, a run-parameter line and a bundle
// (as Make .exe writes them) restore their files with their times, run the program the line
// names, ask for a folder and about deleting when the line has no ',', and refuse hostile or
// damaged bundles without writing anything outside their folder.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "fileops/szdd.h"
#include "fileops/wse_bundle.h"
#include "tests/gui/driver.h"
#include "tools/unc/unc_ids.h"

namespace vpt {
namespace {

namespace wse = vp::wse;

// The recorder copied into each bundle as rec.exe is how the tests tell that the stub started a
// program, and with which arguments.
std::string Recorder() {
  return TestProgramPath("arg_recorder.exe");
}

// One bundle entry: its stored name, its contents and the last-write time that the stub must
// restore, in FILETIME units.
struct File {
  std::string name;
  std::string bytes;
  uint64_t last_write = 0;
};

// Each record is a header from wse::BundleRecordHeader followed by the file's bytes, and
// kBundleEnd closes the whole bundle. The cut and corrupted cases in the damage test depend on
// this layout.
std::string Bundle(const std::vector<File>& files) {
  std::string b;
  for (const File& f : files) {
    // 2003-04-05 as creation and last access, the file's own last write.
    b += wse::BundleRecordHeader(f.name, {126'940'000'000'000'000ull, 126'940'000'000'000'000ull, f.last_write},
                                 uint32_t(f.bytes.size()));
    b += f.bytes;
  }
  return b + std::string(wse::kBundleEnd);
}

// Returns the last-write FILETIME (the third one GetFileTime fills) as a single 64-bit number, so
// it compares directly with File::last_write. It returns 0 when the file cannot be opened.
uint64_t LastWrite(const std::string& path) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return 0;
  FILETIME t[3];
  GetFileTime(h, &t[0], &t[1], &t[2]);
  CloseHandle(h);
  return uint64_t(t[2].dwHighDateTime) << 32 | t[2].dwLowDateTime;
}

// Lists a folder's entries without "." and "..", and returns an empty list if the folder is
// missing. A trailing backslash is dropped first, so the result of GetTempPathA, which ends in
// one, does not produce a doubled backslash in the pattern.
std::vector<std::string> FolderNames(std::string folder) {
  std::vector<std::string> names;
  if (!folder.empty() && folder.back() == '\\') folder.pop_back();
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    std::string n = fd.cFileName;
    if (n != "." && n != "..") names.push_back(n);
  } while (FindNextFileA(h, &fd));
  FindClose(h);
  return names;
}

class UncStub : public ::testing::Test {
 protected:
  // A self-expanding program named `name` in the sandbox: the stub, `run` and its NUL, `payload`.
  std::string Make(const std::string& name, const std::string& run, const std::string& payload) {
    // The stub is read fresh each time, and the size check catches a missing or empty UNC32.EXE
    // before a broken program gets built.
    const std::string stub = ReadWholeFile(ProgramFolder() + "\\UNC32.EXE");
    EXPECT_GT(stub.size(), 1000u) << "UNC32.EXE in the program folder";
    const std::string path = box_.Path(name);
    // The NUL ends the run-parameter line, so the payload starts on the byte right after it.
    std::ofstream(path, std::ios::binary) << stub << run << '\0' << payload;
    return path;
  }
  // Runs `exe` with `args` and returns its exit code; message boxes are answered with `button`
  // and their texts collected in `messages`.
  DWORD Run(const std::string& exe, const std::string& args, int button = IDOK) {
    // Each 30-second poll first checks for exit without waiting. If the program is still running,
    // every visible box that has text is recorded and answered with `button`, and the poll waits
    // for that box to close before looking again. If the program never ends, 999 is returned so
    // the exit-code checks fail.
    EXPECT_TRUE(app_.Start(args, box_.Root(), exe));
    std::optional<DWORD> code;
    WaitFor(
        [&] {
          if ((code = app_.WaitExit(0ms))) return true;
          for (HWND d : DialogsOf(app_.Pid())) {
            MessageBoxInfo box = ReadMessageBox(d);
            if (!IsWindowVisible(d) || box.text.empty()) continue;
            messages_.push_back(box.text);
            app_.PressButton(d, button);
            WaitFor([&] { return !IsWindow(d); });
          }
          return false;
        },
        30s);
    EXPECT_TRUE(code) << exe << " did not end";
    return code.value_or(999);
  }
  // The recorder writes the arguments it was given into profile\args.txt, which is read here.
  std::string Args() const { return ReadWholeFile(box_.Path("profile\\args.txt")); }

  Sandbox box_{"unc"};
  Velopak app_{box_};
  std::vector<std::string> messages_;
};

TEST_F(UncStub, RestoresFilesWithTheirTimesAndRunsTheProgram) {
  const std::vector<File> files = {
      {"a.txt", "alpha alpha alpha alpha", 125'650'000'000'000'000ull},
      {"sub\\deeper\\data.bin", Noise(70000, 3), 126'258'000'000'000'000ull},
      {"empty.txt", "", 126'000'000'000'000'000ull},
      {"rec.exe", ReadWholeFile(Recorder()), 126'100'000'000'000'000ull},
  };
  const std::string bundle = Bundle(files);
  struct Case {
    const char* label;
    std::string payload;
  };
  // The same files are checked from the plain bundle and from its SZDD-compressed form, so both
  // payload kinds are exercised by one stub.
  for (const Case& c : {Case{"bundle as it is", bundle}, Case{"compressed bundle", vp::szdd::Compress(bundle)}}) {
    SCOPED_TRACE(c.label);
    // A record left by the previous pass would otherwise satisfy the argument check even if the
    // program was not started this time.
    DeleteFileA(box_.Path("profile\\args.txt").c_str());
    // Each payload gets its own output folder, so files from the first pass cannot make the second
    // pass look correct.
    const std::string out = box_.Path(std::string("out-") + (c.payload == bundle ? "plain" : "packed"));
    const std::string exe = Make("setup.exe", "rec.exe /x \"y z\"", c.payload);
    // -k keeps the expanded files after the program exits, which lets their contents and times be
    // checked afterward.
    EXPECT_EQ(Run(exe, "-d \"" + out + "\" -k"), 0u);
    EXPECT_TRUE(messages_.empty()) << messages_.front();
    for (const File& f : files) {
      EXPECT_EQ(ReadWholeFile(out + "\\" + f.name), f.bytes) << f.name;
      EXPECT_EQ(LastWrite(out + "\\" + f.name), f.last_write) << f.name;
    }
    // The run line's first word is the program; the rest, including the quoted "y z", reaches it
    // unchanged.
    EXPECT_EQ(Args(), "/x \"y z\"") << "the program ran with its arguments";
  }

  // -n: files restored, the program not started.
  DeleteFileA(box_.Path("profile\\args.txt").c_str());
  const std::string exe = Make("norun.exe", "rec.exe /x", bundle);
  EXPECT_EQ(Run(exe, "-d \"" + box_.Path("out-norun") + "\" -n -k"), 0u);
  EXPECT_EQ(ReadWholeFile(box_.Path("out-norun\\a.txt")), "alpha alpha alpha alpha");
  // The same bundle is used with -n; the missing args.txt shows that rec.exe was not started.
  EXPECT_FALSE(PathExists(box_.Path("profile\\args.txt")));
}

TEST_F(UncStub, WithoutAQuestionTheFilesGoAfterTheProgram) {
  const std::string bundle = Bundle({{"rec.exe", ReadWholeFile(Recorder()), 1}, {"sub\\note.txt", "note", 2}});
  // Into the given folder, which the stub made and removes again.
  const std::string out = box_.Path("made\\by\\stub");
  // The text after the ',' in the run line is not passed to the program, which gets only "first".
  // There is no -k here, so the expanded files are removed after the program ends.
  EXPECT_EQ(Run(Make("auto.exe", "rec.exe first,auto", bundle), "-d \"" + out + "\""), 0u);
  EXPECT_TRUE(messages_.empty()) << messages_.front();
  EXPECT_EQ(Args(), "first");
  // Only "made" is checked, because the stub created made\by\stub and must remove every level it
  // created, not just the innermost.
  EXPECT_FALSE(PathExists(box_.Path("made"))) << "the folders it created are gone";

  // Into a fresh folder under %TEMP%: nothing of it stays.
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  // The tick count makes the name unique, so the prefix check below cannot be tripped by a
  // leftover from an earlier run.
  const std::string base = "vpunc" + std::to_string(GetTickCount());
  EXPECT_EQ(Run(Make(base + ".exe", "rec.exe second,other.exe", bundle), ""), 0u);
  EXPECT_TRUE(messages_.empty()) << messages_.front();
  EXPECT_EQ(Args(), "second");
  // rfind(base, 0) == 0 means the entry starts with base. No such entry may remain in %TEMP%.
  for (const std::string& n : FolderNames(temp)) EXPECT_NE(n.rfind(base, 0), 0u) << n << " left in %TEMP%";
}

TEST_F(UncStub, AsksForTheFolderAndAboutDeleting) {
  const std::string bundle = Bundle({{"rec.exe", ReadWholeFile(Recorder()), 1}, {"keep.txt", "kept", 2}});
  const std::string exe = Make("ask.exe", "rec.exe asked", bundle);
  const std::string chosen = box_.Path("chosen\\folder");
  ASSERT_TRUE(app_.Start("", box_.Root(), exe));
  auto dlg = app_.WaitDialog("Self Expand", 20s);
  ASSERT_TRUE(dlg);
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  // Without -d and without a ',' in the run line, the dialog offers %TEMP% plus the program's base
  // name, here "ask".
  EXPECT_EQ(DialogItemText(dlg->hwnd, IDC_UNC_FOLDER), std::string(temp) + "ask");
  ASSERT_TRUE(app_.EnterText(dlg->hwnd, IDC_UNC_FOLDER, chosen));
  auto question = app_.WaitMessageBox(20s);
  ASSERT_TRUE(question);
  EXPECT_EQ(question->text, "Delete the expanded files from " + chosen + "?");
  // These checks run while the question is still open, so they show that the files were expanded
  // and the program had run before the stub asked about deleting.
  EXPECT_EQ(ReadWholeFile(chosen + "\\keep.txt"), "kept") << "expanded before the program ran";
  EXPECT_EQ(Args(), "asked");
  app_.PressButton(question->hwnd, IDNO);
  EXPECT_EQ(app_.WaitExit(20s), std::optional<DWORD>(0));
  EXPECT_EQ(ReadWholeFile(chosen + "\\keep.txt"), "kept") << "No keeps the files";

  // Yes removes them.
  Velopak again(box_);
  // A second instance with -n starts nothing, but the delete question still comes. Answering Yes
  // removes the chosen folder itself.
  ASSERT_TRUE(again.Start("-n", box_.Root(), exe));
  dlg = again.WaitDialog("Self Expand", 20s);
  ASSERT_TRUE(dlg);
  ASSERT_TRUE(again.EnterText(dlg->hwnd, IDC_UNC_FOLDER, box_.Path("second")));
  question = again.WaitMessageBox(20s);
  ASSERT_TRUE(question);
  again.PressButton(question->hwnd, IDYES);
  EXPECT_EQ(again.WaitExit(20s), std::optional<DWORD>(0));
  EXPECT_FALSE(PathExists(box_.Path("second")));
}

TEST_F(UncStub, HostileNamesAreRefusedAndNothingIsWritten) {
  for (const char* name :
       {"..\\evil.txt", "sub\\..\\..\\evil.txt", "\\evil.txt", "C:evil.txt", "ok.txt:evil", "sub\\..\\evil.txt"}) {
    SCOPED_TRACE(name);
    messages_.clear();
    const std::string exe = Make("hostile.exe", "ok.txt", Bundle({{"ok.txt", "fine", 1}, {name, "evil", 1}}));
    const std::string out = box_.Path("target\\inner");
    // Exit code 1 and a single message that names the bad entry are expected.
    EXPECT_EQ(Run(exe, "-d \"" + out + "\" -n -k"), 1u);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_NE(messages_[0].find(name), std::string::npos) << messages_[0];
    // ok.txt comes first in the bundle, yet even the target folder is missing. This shows the
    // names are checked before anything is created.
    EXPECT_FALSE(PathExists(box_.Path("target"))) << "nothing written";
    EXPECT_FALSE(PathExists(box_.Path("evil.txt")));
    EXPECT_FALSE(PathExists(box_.Root() + "\\..\\evil.txt"));
  }
  // A program to run that lies outside the folder is not started.
  messages_.clear();
  // The run line points one level above the destination, so the stub refuses it even though every
  // bundle entry is harmless.
  const std::string exe = Make("outside.exe", "..\\rec.exe", Bundle({{"ok.txt", "fine", 1}}));
  EXPECT_EQ(Run(exe, "-d \"" + box_.Path("out") + "\" -k"), 1u);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_NE(messages_[0].find("not inside the folder"), std::string::npos) << messages_[0];
}

// Wine's CreateSymbolicLink makes nothing, so the link is a Unix one, made by ln through Wine's
// start of Unix programs; it reads as a folder with the reparse-point attribute.
bool MakeFolderLink(const std::string& link, const std::string& target) {
  using UnixName = char* (*)(const wchar_t*);
  // wine_get_unix_file_name exists only under Wine. When it is absent, the function returns false
  // and the calling test skips itself.
  auto unix_name = reinterpret_cast<UnixName>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
  if (!unix_name) return false;
  char* l = unix_name(Wide(link).c_str());
  char* t = unix_name(Wide(target).c_str());
  if (!l || !t) return false;
  std::string line = std::string("/bin/ln -s \"") + t + "\" \"" + l + "\"";
  // Both converted names are already copied into `line`, so they are freed here with HeapFree.
  HeapFree(GetProcessHeap(), 0, l);
  HeapFree(GetProcessHeap(), 0, t);
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessA("Z:\\bin\\ln", line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  // ln runs on its own and is not waited for, so success means the link shows up with the
  // reparse-point attribute within WaitFor's limit.
  return WaitFor([&] {
    DWORD attrs = GetFileAttributesA(link.c_str());
    return attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_REPARSE_POINT);
  });
}

TEST_F(UncStub, LinksInTheDestinationAreNotFollowed) {
  box_.MakeFolder("outside");
  box_.MakeFolder("out");
  if (!MakeFolderLink(box_.Path("out\\link"), box_.Path("outside"))) GTEST_SKIP() << "no folder links here";
  // The names cover writing through the link, creating a folder beneath it, and an entry that has
  // the link's own name.
  for (const char* name : {"link\\x.txt", "link\\deeper\\x.txt", "link"}) {
    SCOPED_TRACE(name);
    messages_.clear();
    const std::string exe = Make("linked.exe", "a.txt", Bundle({{"a.txt", "alpha", 1}, {name, "through", 1}}));
    EXPECT_EQ(Run(exe, "-d \"" + box_.Path("out") + "\" -n -k"), 1u);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_NE(messages_[0].find("link"), std::string::npos) << messages_[0];
    EXPECT_TRUE(FolderNames(box_.Path("outside")).empty()) << "nothing written through the link";
    // a.txt was written before the refused entry, so finding only "link" in out shows that the
    // stub removed a.txt again.
    EXPECT_EQ(FolderNames(box_.Path("out")), std::vector<std::string>{"link"}) << "a.txt removed again";
  }
}

TEST_F(UncStub, DamagedBundlesAreRefusedAndWhatWasWrittenGoes) {
  const std::string good = Bundle({{"a.txt", "alpha", 1}, {"b.txt", Noise(5000, 9), 2}});
  std::string too_big = good;
  // One byte inside the first record's header is overwritten with 0x7F, making the case that the
  // case list labels "size beyond the data".
  too_big[6 + 24] = char(0x7F);
  const std::string packed = vp::szdd::Compress(good);
  struct Case {
    const char* label;
    std::string payload;
  };
  // Each payload is damaged in a different way: a missing end marker, a cut inside a record, a bad
  // size, a truncated compressed payload, an empty payload, and a failure while writing.
  const std::vector<Case> cases = {
      {"no end marker", good.substr(0, good.size() - wse::kBundleEnd.size())},
      {"cut inside a record", good.substr(0, 40)},
      {"size beyond the data", too_big},
      {"compressed and cut short", packed.substr(0, packed.size() / 2)},
      {"empty payload", ""},
      // The second record needs a folder where the first wrote a file: the first goes again.
      {"fails while writing", Bundle({{"a.txt", "alpha", 1}, {"a.txt\\b.txt", "b", 1}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    messages_.clear();
    const std::string out = box_.Path("damaged\\out");
    EXPECT_EQ(Run(Make("damaged.exe", "a.txt", c.payload), "-d \"" + out + "\" -n -k"), 1u);
    EXPECT_EQ(messages_.size(), 1u);
    // The check is on "damaged", the parent the stub created, so every folder it made must be gone
    // along with any files written before the failure.
    EXPECT_FALSE(PathExists(box_.Path("damaged"))) << "nothing left behind";
  }
}

}  // namespace
}  // namespace vpt
