// Copy mode: the centre buttons copy files and folder trees between the two sides, with and
// without the start question, through the overwrite dialog answered each way, with Cancel in the
// progress dialog.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resources/resource_ids.h"
#include "tests/gui/driver.h"

namespace vpt {
namespace {

const char* kSubfolderQuestion =
    "One or more subfolders are present, to you want to include them in this operation?   ";

class CopyMode : public ::testing::Test {
 protected:
  void SetUp() override {
    box_.MakeFolder("left");
    box_.WriteSetting("Paths", "lastmode", "2");  // copy mode
    box_.WriteSetting("Paths", "CopyPrompt", "0");
    box_.WriteSetting("Paths", "OverPrompt", "0");
  }
  bool Start() {
    box_.RememberFolders(left(), box_.Work());
    return app_.Start() && app_.WaitMainWindow() != nullptr;
  }
  std::string left(const std::string& rel = "") const { return box_.Path(rel.empty() ? "left" : "left\\" + rel); }
  std::string work(const std::string& rel) const { return box_.Path("work\\" + rel); }

  // Posts a command; WaitIdle then waits for it to have been dispatched first.
  void Command(int id) {
    dispatched_before_ = app_.State(VPQ_DISPATCH_COUNT);
    app_.Command(id);
  }
  // Waits until the last command was dispatched and its operation has ended (not busy, no
  // progress dialog) and no box is open.  A query is answered ahead of a posted command, so the
  // dispatch count is what shows the command has started.
  bool WaitIdle() {
    return WaitFor([&] {
      return app_.State(VPQ_DISPATCH_COUNT) > dispatched_before_ && app_.State(VPQ_BUSY) == 0 &&
             app_.State(VPQ_PROGRESS_SHOWN) == 0 && DialogsOf(app_.Pid()).empty();
    });
  }
  LRESULT dispatched_before_ = 0;
  // A message box of the program, past the progress dialog.
  std::optional<MessageBoxInfo> WaitBox() {
    std::optional<MessageBoxInfo> found;
    WaitFor([&] {
      for (HWND h : DialogsOf(app_.Pid())) {
        if (!IsWindowVisible(h)) continue;
        MessageBoxInfo info = ReadMessageBox(h);
        if (info.caption == "Progress") continue;
        found = info;
        return true;
      }
      return false;
    });
    return found;
  }
  // Answers the box with `text` by `button`.
  void Answer(const std::string& text, int button) {
    auto msg = WaitBox();
    ASSERT_TRUE(msg) << text;
    EXPECT_EQ(msg->text, text);
    app_.PressButton(msg->hwnd, button);
  }

  Sandbox box_{"copy"};
  Velopak app_{box_};
};

TEST_F(CopyMode, CopiesFilesAndAFolderTreeBothWaysWithoutPrompts) {
  box_.WriteFile("work\\a.txt", "alpha");
  box_.MakeFolder("work\\tree");
  box_.MakeFolder("work\\tree\\deep");
  box_.WriteFile("work\\tree\\x.txt", "ex");
  box_.WriteFile("work\\tree\\deep\\y.txt", "why");
  box_.WriteFile("left\\z.txt", "zed");
  ASSERT_TRUE(Start());
  ASSERT_TRUE(app_.Select(IDC_FILELIST, {"a.txt", "<tree>"}));
  Command(IDC_ZIP);
  Answer(kSubfolderQuestion, IDYES);
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(ReadWholeFile(left("a.txt")), "alpha");
  EXPECT_EQ(ReadWholeFile(left("tree\\x.txt")), "ex");
  EXPECT_EQ(ReadWholeFile(left("tree\\deep\\y.txt")), "why");
  EXPECT_EQ(ReadWholeFile(work("a.txt")), "alpha") << "a copy leaves the source";
  // The lists were read again: the copies show on the zip side.
  auto rows = app_.ListItems(IDC_ZIPLIST);
  EXPECT_NE(std::find(rows.begin(), rows.end(), "a.txt"), rows.end());
  EXPECT_NE(std::find(rows.begin(), rows.end(), "<tree>"), rows.end());

  // The lower button copies the zip side's selection to the working side.
  ASSERT_TRUE(app_.Select(IDC_ZIPLIST, {"z.txt"}));
  Command(IDC_UNZIP);
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(ReadWholeFile(work("z.txt")), "zed");
}

TEST_F(CopyMode, StartQuestionShowsTheGroupAndCancelCopiesNothing) {
  box_.WriteSetting("Paths", "CopyPrompt", "1");
  box_.WriteFile("work\\a.txt", "alpha");
  box_.WriteFile("work\\b.txt", "beta");
  ASSERT_TRUE(Start());
  ASSERT_TRUE(app_.Select(IDC_FILELIST, {"a.txt", "b.txt"}));
  Command(IDC_ZIP);
  auto msg = app_.WaitMessageBox();
  ASSERT_TRUE(msg);
  EXPECT_EQ(msg->text, "a.txt|b.txt");
  EXPECT_EQ(msg->caption, "Copy to " + left());
  app_.PressButton(msg->hwnd, IDCANCEL);
  ASSERT_TRUE(WaitIdle());
  EXPECT_FALSE(PathExists(left("a.txt")));
  EXPECT_EQ(app_.SelectedItems(IDC_FILELIST).size(), 2u) << "a cancelled copy keeps the selection";

  Command(IDC_ZIP);
  Answer("a.txt|b.txt", IDOK);
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(ReadWholeFile(left("a.txt")), "alpha");
  EXPECT_EQ(ReadWholeFile(left("b.txt")), "beta");
}

TEST_F(CopyMode, OverwriteDialogAnsweredEachWay) {
  box_.WriteSetting("Paths", "OverPrompt", "1");
  for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"}) {
    box_.WriteFile(std::string("work\\") + name, std::string("new ") + name);
    box_.WriteFile(std::string("left\\") + name, "old");
  }
  ASSERT_TRUE(Start());
  ASSERT_TRUE(app_.Select(IDC_FILELIST, {"a.txt", "b.txt", "c.txt", "d.txt"}));
  Command(IDC_ZIP);
  // a: No (skipped), b: Yes, c: Yes to All (and d without asking).
  for (int button : {IDC_OVER_NO, IDOK, IDC_OVER_YESTOALL}) {
    auto dlg = app_.WaitDialog("Overwrite File?");
    ASSERT_TRUE(dlg) << button;
    std::string text = DialogItemText(dlg->hwnd, 76);
    EXPECT_EQ(text.rfind("Overwrite:\n", 0), 0u) << text;
    EXPECT_NE(text.find(" bytes\n\nWith:\n"), std::string::npos) << text;
    app_.PressButton(dlg->hwnd, button);
  }
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(ReadWholeFile(left("a.txt")), "old");
  EXPECT_EQ(ReadWholeFile(left("b.txt")), "new b.txt");
  EXPECT_EQ(ReadWholeFile(left("c.txt")), "new c.txt");
  EXPECT_EQ(ReadWholeFile(left("d.txt")), "new d.txt");

  // Yes to All lasted for that copy only; Cancel ends the group with its message.
  ASSERT_TRUE(app_.Select(IDC_FILELIST, {"a.txt", "e.txt"}));
  Command(IDC_ZIP);
  auto dlg = app_.WaitDialog("Overwrite File?");
  ASSERT_TRUE(dlg);
  app_.PressButton(dlg->hwnd, IDCANCEL);
  Answer("Copy operation terminated", IDOK);
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(ReadWholeFile(left("a.txt")), "old");
  EXPECT_EQ(ReadWholeFile(left("e.txt")), "old");
}

TEST_F(CopyMode, FolderCopiedOverAnExistingTreeUsesItsSubfolders) {
  box_.MakeFolder("work\\tree");
  box_.MakeFolder("work\\tree\\deep");
  box_.WriteFile("work\\tree\\deep\\new.txt", "new");
  box_.MakeFolder("left\\tree");
  box_.MakeFolder("left\\tree\\deep");
  box_.WriteFile("left\\tree\\deep\\old.txt", "old");
  ASSERT_TRUE(Start());
  ASSERT_TRUE(app_.Select(IDC_FILELIST, {"<tree>"}));
  Command(IDC_ZIP);
  Answer(kSubfolderQuestion, IDYES);
  auto msg = WaitBox();
  ASSERT_TRUE(msg);
  EXPECT_EQ(msg->text, "Overwrite folder?");
  EXPECT_EQ(msg->caption, left("tree"));
  app_.PressButton(msg->hwnd, IDOK);
  ASSERT_TRUE(WaitIdle()) << "no \"Unable to access directory...\" for the existing sub-folder";
  EXPECT_EQ(ReadWholeFile(left("tree\\deep\\new.txt")), "new");
  EXPECT_EQ(ReadWholeFile(left("tree\\deep\\old.txt")), "old");
}

TEST_F(CopyMode, SelectionLongerThanAPathBufferIsCopiedWhole) {
  std::vector<std::string> names;
  for (int i = 0; i < 40; ++i) {
    std::string name = "a-rather-long-file-name-to-make-the-selection-long-" + std::to_string(100 + i) + ".txt";
    box_.WriteFile("work\\" + name, name);
    names.push_back(name);
  }
  ASSERT_TRUE(Start());
  ASSERT_TRUE(app_.Select(IDC_FILELIST, names));
  Command(IDC_ZIP);
  ASSERT_TRUE(WaitIdle());
  for (const std::string& name : names) EXPECT_EQ(ReadWholeFile(left(name)), name);
}

TEST_F(CopyMode, CancelInTheProgressDialogLeavesNoHalfWrittenFile) {
  // A large sparse source: reading it is quick, writing the copy takes a while.
  ASSERT_TRUE(MakeSparseFile(work("big.bin"), 768LL << 20));
  box_.WriteFile("work\\small.txt", "small");
  ASSERT_TRUE(Start());
  ASSERT_TRUE(app_.Select(IDC_FILELIST, {"big.bin", "small.txt"}));
  Command(IDC_ZIP);
  ASSERT_TRUE(WaitFor([&] { return FileSizeOf(left("big.bin")) > 0; }, 20s));
  std::optional<MessageBoxInfo> bar = app_.WaitDialog("Progress");
  ASSERT_TRUE(bar);
  EXPECT_EQ(DialogItemText(bar->hwnd, 103), "Copying:");
  EXPECT_EQ(DialogItemText(bar->hwnd, 107), "2");
  PostMessageA(bar->hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), LPARAM(GetDlgItem(bar->hwnd, IDCANCEL)));
  Answer("Transaction cancelled at your request.", IDOK);
  ASSERT_TRUE(WaitIdle());
  // The copy loop removes its file once the message it waited behind is gone.
  EXPECT_TRUE(WaitFor([&] { return !PathExists(left("big.bin")); }, 10s)) << "the partial copy is removed";
  EXPECT_FALSE(PathExists(left("small.txt"))) << "nothing after the cancelled item";
  EXPECT_EQ(FileSizeOf(work("big.bin")), 768LL << 20);
}

// Remove item outside zip mode deletes the selected files of the left list.
TEST_F(CopyMode, RemoveItemDeletesTheLeftListsSelection) {
  box_.WriteFile("left\\gone.txt", "g");
  box_.WriteFile("left\\kept.txt", "k");
  ASSERT_TRUE(Start());
  ASSERT_TRUE(app_.Select(IDC_ZIPLIST, {"gone.txt"}));
  app_.Command(IDC_REMOVE);
  auto dlg = app_.WaitDialog("WARNING: Deletion by this method does NOT allow recycle!");
  ASSERT_TRUE(dlg);
  app_.PressButton(dlg->hwnd, IDOK);
  EXPECT_TRUE(WaitFor([&] { return !PathExists(box_.Path("left\\gone.txt")); }));
  EXPECT_TRUE(PathExists(box_.Path("left\\kept.txt")));
}

}  // namespace
}  // namespace vpt
