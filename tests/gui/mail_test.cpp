// Mime mode in the window: a saved mail's attachments listed in the content list and decoded
// into the working folder byte for byte (all, or the selected ones), the question before a file
// is replaced, names from the mail that try to leave the folder, and a news file named on the
// command line opening in mime mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "resources/resource_ids.h"
#include "tests/gui/driver.h"

namespace vpt {
namespace {

const std::string kFixtures = VP_SOURCE_DIR "/tests/fixtures/mail/";

std::string Fixture(const std::string& name) {
  return ReadWholeFile(kFixtures + name);
}

// The names of the files in `folder` (UTF-8), sorted as the file system gives them.
std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW fd;
  std::wstring pattern(folder.begin(), folder.end());
  pattern += L"\\*";
  HANDLE h = FindFirstFileW(pattern.c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    char utf8[MAX_PATH * 3];
    WideCharToMultiByte(CP_UTF8, 0, fd.cFileName, -1, utf8, sizeof utf8, nullptr, nullptr);
    names.push_back(utf8);
  } while (FindNextFileW(h, &fd));
  FindClose(h);
  return names;
}

class Mail : public ::testing::Test {
 protected:
  void SetUp() override {
    box_.MakeFolder("mails");
    box_.WriteFile("mails\\letter.mim", Fixture("basic.eml"));
    box_.WriteFile("mails\\names.mim", Fixture("names.eml"));
    box_.WriteFile("mails\\post.uue", Fixture("uu.eml"));
    box_.WriteFile("mails\\archive.zip", "not shown in mime mode");
    box_.RememberFolders(box_.Path("mails"), box_.Work());
  }
  std::string work(const std::string& rel) const { return box_.Path("work\\" + rel); }
  // Clicks `mail` in the zip list and waits for its attachment rows.
  bool Open(const std::string& mail, const std::vector<std::string>& rows) {
    if (!WaitFor([&] { return app_.ClickRow(IDC_ZIPLIST, mail); })) return false;
    if (WaitFor([&] { return app_.ContentRows() == rows; }, 20s)) return true;
    std::string shown;
    for (const std::string& r : app_.ContentRows()) shown += "[" + r + "] ";
    ADD_FAILURE() << mail << " shows " << shown;
    return false;
  }
  bool Idle() {
    return WaitFor([&] { return app_.State(VPQ_BUSY) == 0 && !app_.WaitMessageBox(0ms); }, 30s);
  }

  Sandbox box_{"mail"};
  Velopak app_{box_};
};

TEST_F(Mail, AttachmentsListAndDecodeIntoTheWorkingFolder) {
  ASSERT_TRUE(app_.Start());
  ASSERT_TRUE(app_.WaitMainWindow());
  app_.SendCommand(IDM_MODE_MIME);
  ASSERT_TRUE(WaitFor([&] {
    auto rows = app_.ListItems(IDC_ZIPLIST);
    auto has = [&](const char* r) { return std::find(rows.begin(), rows.end(), r) != rows.end(); };
    return has("letter.mim") && has("names.mim") && has("post.uue") && !has("archive.zip");
  })) << "the mail and news files of the folder, no zip";
  ASSERT_TRUE(Open("letter.mim", {"~noname1.txt", "data.bin", "notes.txt"}));

  // Only the selected row.
  ASSERT_TRUE(app_.Select(IDC_CONTENTLIST, {"data.bin"}));
  app_.Command(IDC_UNZIP);
  ASSERT_TRUE(WaitFor([&] { return PathExists(work("data.bin")); }, 20s));
  ASSERT_TRUE(Idle());
  EXPECT_EQ(ReadWholeFile(work("data.bin")), Fixture("expected/basic.1"));
  EXPECT_FALSE(PathExists(work("notes.txt")));

  // Nothing selected: every attachment; the existing one is asked about and kept on No.
  box_.WriteFile("work\\data.bin", "kept");
  SendMessageW(app_.Control(IDC_CONTENTLIST), LB_SETSEL, FALSE, -1);
  app_.Command(IDC_UNZIP);
  auto ask = app_.WaitMessageBox(20s);
  ASSERT_TRUE(ask);
  EXPECT_EQ(ask->text, "Above file may already exist.  Do you want to replace it?");
  EXPECT_EQ(ask->caption, work("data.bin"));
  app_.PressButton(ask->hwnd, IDNO);
  ASSERT_TRUE(WaitFor([&] { return PathExists(work("notes.txt")); }, 20s));
  ASSERT_TRUE(Idle());
  EXPECT_EQ(ReadWholeFile(work("data.bin")), "kept");
  EXPECT_EQ(ReadWholeFile(work("~noname1.txt")), Fixture("expected/basic.0"));
  EXPECT_EQ(ReadWholeFile(work("notes.txt")), Fixture("expected/basic.2")) << "quoted-printable decoded";

  // Names in other scripts and encodings, decoded and written as they read.
  const std::vector<std::string> names = {"\u20ac Gr\u00fc\u00dfe und mehr.txt", "\u20ac price.txt",
                                          "Gr\u00fc\u00dfe.txt", "\u20acuro\u20ac.txt",
                                          "\u041f\u0440\u0438\u0432\u0435\u0442.txt"};
  app_.SendCommand(IDC_CLEAR);
  ASSERT_TRUE(Open("names.mim", names));
  SendMessageW(app_.Control(IDC_CONTENTLIST), LB_SETSEL, FALSE, -1);
  app_.Command(IDC_UNZIP);
  ASSERT_TRUE(WaitFor([&] { return FilesIn(box_.Work()).size() == 3 + names.size(); }, 20s));
  ASSERT_TRUE(Idle());
  std::vector<std::string> written = FilesIn(box_.Work());
  for (const std::string& n : names) EXPECT_NE(std::find(written.begin(), written.end(), n), written.end()) << n;
}

TEST_F(Mail, HostileNamesStayInsideAndANewsFileOnTheCommandLineOpensInMimeMode) {
  // A mail whose attachment names try to leave the folder or name a device.
  std::string hostile =
      "From: x@example.org\r\nSubject: t\r\nMIME-Version: 1.0\r\n"
      "Content-Type: multipart/mixed; boundary=\"b1\"\r\n\r\n";
  for (const char* name : {"..\\\\..\\\\evil1.txt", "../evil2.txt", "C:\\\\evil3.txt", "NUL"}) {
    hostile += std::string("--b1\r\nContent-Type: text/plain\r\nContent-Transfer-Encoding: base64\r\n") +
               "Content-Disposition: attachment; filename=\"" + name + "\"\r\n\r\naGk=\r\n";
  }
  hostile += "--b1--\r\n";
  box_.WriteFile("mails\\hostile.mim", hostile);
  ASSERT_TRUE(app_.Start("\"" + box_.Path("mails\\hostile.mim") + "\""));
  ASSERT_TRUE(app_.WaitMainWindow());
  ASSERT_TRUE(WaitFor([&] { return app_.State(VPQ_MODE) == 4; }, 20s)) << "a .mim file starts in mime mode";
  ASSERT_TRUE(WaitFor([&] { return app_.ContentRows().size() == 4; }, 20s));
  for (const std::string& row : app_.ContentRows()) {
    EXPECT_EQ(row.find_first_of("\\/:"), std::string::npos) << row;
  }
  // The command line made the mail's folder the working folder too.
  SendMessageW(app_.Control(IDC_CONTENTLIST), LB_SETSEL, FALSE, -1);
  app_.Command(IDC_UNZIP);
  ASSERT_TRUE(WaitFor([&] { return FilesIn(box_.Path("mails")).size() >= 9; }, 20s));
  ASSERT_TRUE(Idle());
  for (const char* evil : {"evil1.txt", "evil2.txt", "evil3.txt"}) {
    EXPECT_FALSE(PathExists(box_.Path(evil))) << evil;
    EXPECT_FALSE(PathExists(box_.Root() + "\\..\\" + evil)) << evil;
    EXPECT_EQ(ReadWholeFile(box_.Path(std::string("mails\\") + evil)), "hi") << evil;
  }
  EXPECT_FALSE(PathExists("C:\\evil3.txt"));
}

}  // namespace
}  // namespace vpt
