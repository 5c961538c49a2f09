// The new folder / new zip dialog and what its OK does.
#include "app/widgets/new_dir_dialog.h"

#include <string>

#include "app/shell/app.h"
#include "app/shell/main_window.h"
#include "core/messages.h"
#include "core/text.h"
#include "jobs/job_arguments.h"
#include "platform/win32/files.h"
#include "platform/win32/handles.h"
#include "resources/resource_ids.h"

namespace vp {
namespace {

// Upper bound on a name. The edit box is limited to this many characters, and OK reads into a
// buffer one larger, so the text always ends in a terminator.
constexpr int kMaxName = 512;

// Kept between runs of the dialog. OK stores each non-empty name here, WM_INITDIALOG pre-fills the
// edit box with it, and RunNewDirDialog replaces it with a non-empty proposed name.
std::string g_last_name;  // pre-filled the next time

// Reaches the dialog by address through DialogBoxParamA and is kept in DWLP_USER, so it must
// outlive the modal dialog; RunNewDirDialog holds it on its stack. zip_side picks the starting
// radio button and decides whether a new folder may go to the left side.
struct NewDirState {
  HWND main;
  bool zip_side;
  std::string zip_name;  // the zip chosen
};

// Only one of the two icons is visible at a time, following the radio buttons; this runs at start
// and on every click of either button.
void ShowChoiceIcon(HWND dlg) {
  bool zip = IsDlgButtonChecked(dlg, IDC_NEWDIR_ZIP) == BST_CHECKED;
  ShowWindow(GetDlgItem(dlg, IDC_NEWDIR_FOLDERICON), zip ? SW_HIDE : SW_SHOW);
  ShowWindow(GetDlgItem(dlg, IDC_NEWDIR_ZIPICON), zip ? SW_SHOW : SW_HIDE);
}

// An empty clone_folders.ini in `folder`, unless one is there.
void MarkCloneFolder(const std::string& folder) {
  // CREATE_NEW fails when the file already exists, so an existing marker is left as it is;
  // FileHandle closes the handle at scope end, leaving an empty file.
  std::string path = JoinPath(folder, "clone_folders.ini");
  FileHandle marker(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
}

// Only records the name; no file is created here. A name with no dot gets ".zip", so "backup"
// becomes "backup.zip" while "backup.tar" stays as it is. The clone box marks the zip folder, not
// the zip.
int NewZipName(HWND dlg, NewDirState& state, std::string name) {
  if (name.find('.') == std::string::npos) name += ".zip";
  state.zip_name = std::move(name);
  if (IsDlgButtonChecked(dlg, IDC_NEWDIR_CLONE) == BST_CHECKED) MarkCloneFolder(Main().zips.folder);
  return kNewDirZip;
}

int NewFolder(HWND dlg, const NewDirState& state, const std::string& name) {
  MainWindow& w = Main();
  bool left = false;
  // The left-side question is asked only when the dialog started on the zip side; otherwise the
  // folder always goes under the working folder.
  if (state.zip_side)
    left =
        ShowMessage("Create new folder on left side, instead of normal (right)?", "Velopak", kMsgYesNo) == kAnswerYes;
  std::string path = JoinPath(left ? w.zips.folder : w.files.folder, name);
  // An existing folder is used only if the user agrees. When CreateDirectoryA fails, the dialog
  // ends as cancelled instead of staying open.
  if (FolderExists(path)) {
    if (ShowMessage("Folder already exists, use anyway?", path, kMsgYesNo | kMsgIconExclamation) != kAnswerYes)
      return kNewDirCancelled;
  } else if (!CreateDirectoryA(path.c_str(), nullptr)) {
    ShowMessage("Error creating folder", path, kMsgIconExclamation);
    return kNewDirCancelled;
  }
  // The folder becomes the folder of its side, which relists that side.
  if (left)
    SetZipFolder(path);
  else
    SetWorkingFolder(path);
  if (IsDlgButtonChecked(dlg, IDC_NEWDIR_CLONE) == BST_CHECKED) MarkCloneFolder(path);
  return kNewDirFolder;
}

INT_PTR CALLBACK fnnewdirDlgProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG: {
      // Keeps the state pointer for WM_COMMAND, which reads it back from DWLP_USER.
      SetWindowLongPtrA(dlg, DWLP_USER, lp);
      const auto* state = reinterpret_cast<const NewDirState*>(lp);
      SendDlgItemMessageA(dlg, IDC_NEWDIR_NAME, EM_LIMITTEXT, kMaxName, 0);
      SetDlgItemTextA(dlg, IDC_NEWDIR_NAME, g_last_name.c_str());
      CheckRadioButton(dlg, IDC_NEWDIR_FOLDER, IDC_NEWDIR_ZIP, state->zip_side ? IDC_NEWDIR_ZIP : IDC_NEWDIR_FOLDER);
      ShowChoiceIcon(dlg);
      if (HFONT font = MainFont()) SendDlgItemMessageA(dlg, IDC_NEWDIR_NAME, WM_SETFONT, WPARAM(font), 0);
      SetFocus(GetDlgItem(dlg, IDC_NEWDIR_NAME));
      SendDlgItemMessageA(dlg, IDC_NEWDIR_NAME, EM_SETSEL, 0, -1);
      // FALSE because focus was set by hand; TRUE would let the dialog manager move focus to its
      // first control.
      return FALSE;
    }
    case WM_COMMAND: {
      auto* state = reinterpret_cast<NewDirState*>(GetWindowLongPtrA(dlg, DWLP_USER));
      switch (LOWORD(wp)) {
        case IDC_NEWDIR_FOLDER:
        case IDC_NEWDIR_ZIP:
          ShowChoiceIcon(dlg);
          return TRUE;
        case IDOK: {
          char buf[kMaxName + 1] = {};
          GetDlgItemTextA(dlg, IDC_NEWDIR_NAME, buf, sizeof buf);
          std::string name = buf;
          // An empty name leaves the dialog open and does nothing.
          if (name.empty()) return TRUE;
          g_last_name = name;
          bool zip = IsDlgButtonChecked(dlg, IDC_NEWDIR_ZIP) == BST_CHECKED;
          // A zip name is checked as every other zip name is, and names a file of the zip folder.
          if (zip) {
            // Applies the same ".zip" rule as NewZipName, but only for the check: "a" is checked
            // as "a.zip", while the untouched name is passed on. Separators and colons are refused
            // so that the name stays a file of the zip folder.
            std::string full = name.find('.') == std::string::npos ? name + ".zip" : name;
            if (!jobs::CheckedZipName(full) || full.find_first_of("\\/:") != std::string::npos) {
              ShowMessage("Error in ZIP file name", name, kMsgIconExclamation);
              return TRUE;
            }
          }
          // The dialog's result is the NewDirResult of the chosen action.
          EndDialog(dlg, zip ? NewZipName(dlg, *state, name) : NewFolder(dlg, *state, name));
          return TRUE;
        }
        case IDCANCEL:
          EndDialog(dlg, kNewDirCancelled);
          return TRUE;
      }
      return FALSE;
    }
    case WM_CLOSE:
      EndDialog(dlg, kNewDirCancelled);
      return TRUE;
  }
  return FALSE;
}

}  // namespace

int RunNewDirDialog(HWND hwnd, bool zip_side, const std::string& proposed, std::string* zip_name) {
  // A proposed name replaces the remembered one, so later runs offer it too until another name is
  // typed.
  if (!proposed.empty()) g_last_name = proposed;
  NewDirState state{hwnd, zip_side, {}};
  INT_PTR r = DialogBoxParamA(App().instance, "NEWDIR", hwnd, fnnewdirDlgProc, reinterpret_cast<LPARAM>(&state));
  // zip_name is written only for a zip result, and only when the caller gave a place for it.
  if (r == kNewDirZip && zip_name) *zip_name = state.zip_name;
  // DialogBoxParamA gives -1 when the dialog cannot be created; any negative result counts as
  // cancelled.
  return r < 0 ? kNewDirCancelled : int(r);
}

}  // namespace vp
