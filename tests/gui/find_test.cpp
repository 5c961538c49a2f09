// The Find dialog driven like a user: files by type and by name part, folders by name, the zip that
// holds an entry, Select/Exit moving the panes there, and Stop ending a long search at once.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "resources/resource_ids.h"
#include "tests/gui/driver.h"

namespace vpt {
namespace {

// Sorted so that the expected lists can be written in name order, whatever order the search adds
// its rows in.
std::vector<std::string> ListTexts(HWND dlg, int id) {
  std::vector<std::string> out = ListBoxItems(GetDlgItem(dlg, id));
  std::sort(out.begin(), out.end());
  return out;
}

void SetText(HWND dlg, int id, const std::string& text) {
  const std::wstring w = Wide(text);
  DWORD_PTR r;
  // The 5-second timeout keeps a dialog that stops answering from hanging the test; the result is
  // not checked.
  SendMessageTimeoutW(GetDlgItem(dlg, id), WM_SETTEXT, 0, LPARAM(w.c_str()), SMTO_NORMAL, 5000, &r);
}

// Each test gets its own sandbox and program. box_ is declared before app_ because app_ is built
// from it, and members are constructed in declaration order.
class Find : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tree has Data and OLDDATA (the name part "data" in different cases), two report files,
    // two .doc files, and two zips of which only one holds read.me.
    for (const char* folder : {"tree", "tree\\a", "tree\\a\\Data", "tree\\b", "tree\\b\\OLDDATA", "tree\\zips"})
      box_.MakeFolder(folder);
    box_.WriteFile("tree\\a\\report1.txt");
    box_.WriteFile("tree\\a\\Data\\x.doc");
    box_.WriteFile("tree\\b\\notes.doc");
    box_.WriteFile("tree\\b\\OLDDATA\\report2.txt");
    WriteStoredZip(box_.Path("tree\\zips\\one.zip"), {"read.me", "other.txt"}, 2);
    WriteStoredZip(box_.Path("tree\\zips\\two.zip"), {"other.txt"}, 1);
    box_.RememberFolders(box_.Path("tree"), box_.Work());
  }
  // Returns nullptr when the dialog does not appear, so callers must assert on the result. The
  // path is set on every opening, so a reopened dialog searches the tree again.
  HWND OpenFind() {
    app_.Command(IDM_FIND);
    auto dlg = app_.WaitDialog("Find...");
    if (!dlg) return nullptr;
    SetText(dlg->hwnd, IDC_FIND_PATH, box_.Path("tree"));
    return dlg->hwnd;
  }
  // Search, and the results once the status says it is done.
  std::vector<std::string> Search(HWND dlg) {
    // Clearing the status first keeps a "Done!" from an earlier search from ending this wait at
    // once.
    SetText(dlg, IDC_FIND_STATUS, "");
    PostMessageA(dlg, WM_COMMAND, IDOK, 0);
    // rfind at 0 tests for the prefix. On timeout, the titles of the program's visible dialogs are
    // listed, because a message box may be what stopped the search. The rows found so far are
    // still returned.
    if (!WaitFor([&] { return DialogItemText(dlg, IDC_FIND_STATUS).rfind("Done!", 0) == 0; }, 20s)) {
      std::string open;
      for (HWND h : DialogsOf(app_.Pid()))
        if (IsWindowVisible(h)) open += " \"" + WindowText(h) + "\"";
      ADD_FAILURE() << DialogItemText(dlg, IDC_FIND_STATUS) << "; open:" << open;
    }
    return ListTexts(dlg, IDC_FIND_RESULTS);
  }
  // BM_CLICK makes the dialog react as it would to a mouse click, for example changing its label
  // for folders.
  void Radio(HWND dlg, int id) { SendMessageW(GetDlgItem(dlg, id), BM_CLICK, 0, 0); }
  void Take(HWND dlg, const std::string& row) {
    HWND list = GetDlgItem(dlg, IDC_FIND_RESULTS);
    // Searching from -1 starts at the top. A missing row gives LB_ERR (-1), and the ASSERT then
    // leaves Take early.
    LRESULT at = SendMessageW(list, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(Wide(row).c_str()));
    ASSERT_GE(at, 0) << row;
    SendMessageW(list, LB_SETCURSEL, WPARAM(at), 0);
    // Select closes the dialog, so the wait is for its window to be destroyed.
    PostMessageA(dlg, WM_COMMAND, IDC_FIND_SELECT, 0);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(dlg); }));
  }
  // Results show full paths, so expected rows are built the same way.
  std::string T(const std::string& rel) const { return box_.Path("tree\\" + rel); }

  Sandbox box_{"find"};
  Velopak app_{box_};
};

TEST_F(Find, FilesByTypeAndNameFoldersAndTheZipHoldingAnEntry) {
  ASSERT_TRUE(app_.Start());
  ASSERT_TRUE(app_.WaitMainWindow());
  HWND dlg = OpenFind();
  ASSERT_TRUE(dlg);
  SetText(dlg, IDC_FIND_TYPE, "*.DOC [document]");
  // "*.DOC" finds the lowercase .doc files, so the type match ignores case.
  EXPECT_EQ(Search(dlg), (std::vector<std::string>{T("a\\Data\\x.doc"), T("b\\notes.doc")}));

  // A name part replaces the type.
  SetText(dlg, IDC_FIND_NAME, "report");
  EXPECT_EQ(DialogItemText(dlg, IDC_FIND_TYPE), "- using filename -");
  EXPECT_EQ(Search(dlg), (std::vector<std::string>{T("a\\report1.txt"), T("b\\OLDDATA\\report2.txt")}));

  Radio(dlg, IDC_FIND_FOLDERS);
  EXPECT_EQ(DialogItemText(dlg, IDC_FIND_LABEL1), "Look for folders.");
  SetText(dlg, IDC_FIND_NAME, "data");
  // Folders are listed in angle brackets. "data" matches both Data and OLDDATA, so the name part
  // matches anywhere in the name and ignores case.
  EXPECT_EQ(Search(dlg), (std::vector<std::string>{"<" + T("a\\Data") + ">", "<" + T("b\\OLDDATA") + ">"}));

  Radio(dlg, IDC_FIND_INZIPS);
  SetText(dlg, IDC_FIND_NAME, "read.me");
  EXPECT_EQ(Search(dlg), std::vector<std::string>{T("zips\\one.zip")});
  Take(dlg, T("zips\\one.zip"));
  // Taking a zip stores its folder as zipdir and highlights the entry searched for.
  EXPECT_TRUE(WaitFor([&] { return box_.ReadSetting("Paths", "zipdir") == T("zips"); }));
  EXPECT_TRUE(WaitFor([&] { return app_.SelectedItems(IDC_CONTENTLIST) == std::vector<std::string>{"read.me"}; }))
      << "the entry looked for is highlighted";

  // A file taken: the working folder moves there with the file selected.
  dlg = OpenFind();
  ASSERT_TRUE(dlg);
  // The dialog was closed by Take. Files is chosen explicitly rather than relying on the reopened
  // dialog's choice.
  Radio(dlg, IDC_FIND_FILES);
  SetText(dlg, IDC_FIND_NAME, "report2");
  EXPECT_EQ(Search(dlg), std::vector<std::string>{T("b\\OLDDATA\\report2.txt")});
  Take(dlg, T("b\\OLDDATA\\report2.txt"));
  EXPECT_TRUE(WaitFor([&] { return box_.ReadSetting("Paths", "workdir") == T("b\\OLDDATA"); }));
  EXPECT_TRUE(WaitFor([&] { return app_.SelectedItems(IDC_FILELIST) == std::vector<std::string>{"report2.txt"}; }));
}

// An empty name with "- using filename -" asks what to find and does not search.
TEST_F(Find, NothingToLookForAsks) {
  ASSERT_TRUE(app_.Start());
  ASSERT_TRUE(app_.WaitMainWindow());
  HWND dlg = OpenFind();
  ASSERT_TRUE(dlg);
  SetText(dlg, IDC_FIND_TYPE, "- using filename -");
  PostMessageA(dlg, WM_COMMAND, IDOK, 0);
  auto box = app_.WaitDialog("Find What?");
  ASSERT_TRUE(box);
  EXPECT_EQ(box->text, "Please select a file type or enter a part of a file name.");
  ASSERT_TRUE(app_.PressButton(box->hwnd, IDOK));
  EXPECT_TRUE(ListTexts(dlg, IDC_FIND_RESULTS).empty());
  PostMessageA(dlg, WM_CLOSE, 0, 0);
}

// Stop ends a search of a big tree at once, and the window answers while it runs.
TEST_F(Find, StopEndsALongSearchAtOnce) {
  ASSERT_TRUE(app_.Start());
  ASSERT_TRUE(app_.WaitMainWindow());
  HWND dlg = OpenFind();
  ASSERT_TRUE(dlg);
  // Under Wine, Z: is the host's root, so this tree has many headers and the search runs for a
  // long time.
  SetText(dlg, IDC_FIND_PATH, "Z:\\usr");
  SetText(dlg, IDC_FIND_TYPE, "*.h [headers]");
  PostMessageA(dlg, WM_COMMAND, IDOK, 0);
  // A first row arriving while the search runs shows that the dialog keeps handling messages.
  ASSERT_TRUE(WaitFor([&] { return SendDlgItemMessageW(dlg, IDC_FIND_RESULTS, LB_GETCOUNT, 0, 0) > 0; }, 20s))
      << "results appear while the search runs";
  EXPECT_EQ(DialogItemText(dlg, IDC_FIND_STATUS).rfind("Searching... ", 0), 0u);
  const auto stop = std::chrono::steady_clock::now();
  PostMessageA(dlg, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(WaitFor([&] { return DialogItemText(dlg, IDC_FIND_STATUS) == "Search aborted."; }, 5s));
  // A result already on its way may still arrive; then nothing more.
  std::this_thread::sleep_for(100ms);
  const LRESULT count = SendDlgItemMessageW(dlg, IDC_FIND_RESULTS, LB_GETCOUNT, 0, 0);
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(SendDlgItemMessageW(dlg, IDC_FIND_RESULTS, LB_GETCOUNT, 0, 0), count) << "nothing more comes after Stop";
  // Measured from the moment Stop is posted, so the 2 s limit includes all the waits above.
  EXPECT_LT(std::chrono::steady_clock::now() - stop, 2s);
  EXPECT_TRUE(IsWindow(dlg)) << "the dialog stays open";
  PostMessageA(dlg, WM_CLOSE, 0, 0);
  EXPECT_TRUE(WaitFor([&] { return !IsWindow(dlg); }));
}

}  // namespace
}  // namespace vpt
