// The file lock dialog: locks the selected file into "<name>.zlk" or unlocks a ".zlk" file back.
// The output is written under a temporary name beside it and put in place only when it is whole;
// the plain file of a lock is deleted only after the password was confirmed and the locked file
// is in place.
#include <windows.h>

#include <string>

#include "app/listing/listing.h"
#include "app/lock/lock.h"
#include "app/shell/app.h"
#include "app/shell/main_window.h"
#include "app/widgets/gen_dialog.h"
#include "core/messages.h"
#include "core/text.h"
#include "fileops/vkey.h"
#include "platform/win32/files.h"
#include "platform/win32/text.h"
#include "platform/win32/window_text.h"
#include "resources/resource_ids.h"
#include "store/settings.h"
#include "zip/file_io.h"

namespace vp {
namespace {

constexpr size_t kMaxPassword = 512;

struct KeyDialogState {
  std::string path;
  std::string my_key;
  bool unlock = false;
};

// The password of the last unlock or confirmed lock of this run: locking again with it asks for
// no confirmation.
std::string& LastPassword() {
  static std::string password;
  return password;
}

std::string MyKey() {
  DWORD serial = 0;
  char name[MAX_PATH] = "", fs[MAX_PATH] = "";
  GetVolumeInformationA("C:\\", name, MAX_PATH, &serial, nullptr, nullptr, fs, MAX_PATH);
  return vkey::ComputerKey(serial);
}

std::string ItemText(HWND dlg, int id, size_t limit = 4096) {
  std::string text = WindowText(GetDlgItem(dlg, id));
  if (text.size() > limit) text.resize(limit);
  return text;
}

std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

bool Exists(const std::string& path) {
  return GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The output path: asks before replacing a file and offers another name.  Empty when the user
// cancelled.
std::string ChooseOutput(HWND dlg, const std::string& input, std::string output) {
  for (;;) {
    if (EqualsNoCase(output, input)) {
      ShowMessage("A file cannot be written onto itself.", output, kMsgIconExclamation);
    } else if (!Exists(output) || ShowMessage("Overwrite file?", output, kMsgYesNo | kMsgIconQuestion) == kAnswerYes) {
      return output;
    }
    std::string name = output;
    if (InputBox(App().instance, dlg, "Lock/Unlock Output", "Enter new name for file:", name) != IDOK) return {};
    name = Trim(name);
    if (name.empty()) continue;
    // A bare name goes beside the input.
    if (name.find_first_of("\\/:") == std::string::npos) name = JoinPath(SplitPath(input).folder, name);
    output = name;
  }
}

// Writes the locked or unlocked form of `input` to a temporary file in `folder`; its path, or ""
// after the message.
std::string Transform(const std::string& input, const std::string& output, vkey::KeyStream& key, bool lock) {
  wchar_t temp[MAX_PATH];
  if (!GetTempFileNameW(Wide(SplitPath(output).folder).c_str(), L"vk", 0, temp)) {
    ShowMessage("Error opening file.", output, kMsgIconExclamation);
    return {};
  }
  const std::string temp_path = Utf8(temp);
  zip::File in = zip::File::Open(input, "rb");
  if (!in) {
    DeleteAnyFile(temp_path);
    ShowMessage("Error opening file.", input, kMsgIconExclamation);
    return {};
  }
  zip::File out = zip::File::Open(temp_path, "wb");
  if (!out) {
    DeleteAnyFile(temp_path);
    ShowMessage("Error opening file.", output, kMsgIconExclamation);
    return {};
  }
  HCURSOR old = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  vkey::Status status = vkey::Transform(in, out, key, lock);
  bool closed = out.Close();
  SetCursor(old);
  uint64_t in_size = 0, out_size = 0;
  int64_t t = 0;
  uint32_t mode = 0;
  in.Stat(in_size, t, mode);
  if (status == vkey::Status::kDone && closed) {
    // The whole file reached the disk before anything depends on it.
    HANDLE h = CreateFileW(temp, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    LARGE_INTEGER size{};
    bool flushed = h != INVALID_HANDLE_VALUE && FlushFileBuffers(h) && GetFileSizeEx(h, &size);
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    out_size = uint64_t(size.QuadPart);
    if (flushed && out_size == in_size) return temp_path;
    status = vkey::Status::kWriteFailed;
  }
  DeleteAnyFile(temp_path);
  if (status == vkey::Status::kReadFailed)
    ShowMessage("Error reading input file.", "V-Key", kMsgIconStop);
  else
    ShowMessage("Error writing file.", output, kMsgIconStop);
  return {};
}

bool PutInPlace(const std::string& temp, const std::string& output) {
  if (MoveFileExW(Wide(temp).c_str(), Wide(output).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return true;
  DeleteAnyFile(temp);
  ShowMessage("Error writing file.", output, kMsgIconStop);
  return false;
}

void Finish(HWND dlg) {
  SetShownZip("");
  SendMessageA(Main().hwnd, WM_COMMAND, IDC_REFRESH, 0);
  EndDialog(dlg, IDOK);
}

// Lock or Unlock pressed.  Returns with the dialog open when the user is to try again.
void OnLockOrUnlock(HWND dlg, KeyDialogState& st) {
  const bool password_only = IsDlgButtonChecked(dlg, IDC_KEY_PASSONLY) == BST_CHECKED;
  WriteSetting("passonly", password_only ? "1" : "0");
  std::string base = password_only ? SettingText("passbase") : st.my_key;
  if (!st.unlock) {
    std::string other = Trim(ItemText(dlg, IDC_KEY_OTHER));
    WriteSetting("lastZpath", other);
    if (other.empty() && !password_only &&
        ShowMessage("You did not specify a key.  The file will be encrypted based on your computer's key, but anyone "
                    "using your computer can decrypt it.",
                    "Lock Advisory:", kMsgOkCancel | kMsgIconInformation) != kAnswerOk)
      return;
    if (!other.empty()) base = other;
  }
  const std::string password = ItemText(dlg, IDC_KEY_PASSWORD, kMaxPassword);
  if (password_only && password.empty()) {
    ShowMessage("Please supply a password.", "Error", kMsgIconExclamation);
    return;
  }
  const bool known = password == LastPassword();
  vkey::KeyStream key(base, password);

  std::string output = st.unlock ? st.path.substr(0, st.path.size() - 4) : st.path + ".zlk";
  if (!Exists(st.path)) {
    ShowMessage("Error opening file.", st.path, kMsgIconExclamation);
    EndDialog(dlg, IDCANCEL);
    return;
  }
  output = ChooseOutput(dlg, st.path, output);
  if (output.empty()) {
    EndDialog(dlg, IDCANCEL);
    return;
  }
  const std::string temp = Transform(st.path, output, key, !st.unlock);
  if (temp.empty()) {
    EndDialog(dlg, IDCANCEL);
    return;
  }
  if (st.unlock) {
    LastPassword() = password;
    if (PutInPlace(temp, output)) Finish(dlg);
    return;
  }
  if (!known) {
    std::string again;
    if (InputBox(App().instance, dlg, output,
                 "Re-type password for above file to make sure your data will be recoverable:", again) != IDOK) {
      DeleteAnyFile(temp);
      ShowMessage("Your file was not be changed.", st.path, kMsgIconInformation);
      Finish(dlg);
      return;
    }
    if (again != password) {
      DeleteAnyFile(temp);
      ShowMessage("Try again and be sure to enter same password both times.  If the original file were deleted and you "
                  "could not duplicate the password, the data would be lost.",
                  "Password does not match.", kMsgIconExclamation);
      return;
    }
  }
  LastPassword() = password;
  if (!PutInPlace(temp, output)) return;
  // A plain file that cannot go (held open elsewhere) is named: it is still beside the locked one.
  DeleteChosenFile(st.path);
  Finish(dlg);
}

INT_PTR CALLBACK KeyProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  auto* st = reinterpret_cast<KeyDialogState*>(GetWindowLongPtrW(dlg, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG: {
      st = reinterpret_cast<KeyDialogState*>(lp);
      SetWindowLongPtrW(dlg, DWLP_USER, LONG_PTR(st));
      SetWindowTextW(GetDlgItem(dlg, IDC_KEY_OTHER), Wide(SettingText("lastZpath")).c_str());
      SendDlgItemMessageW(dlg, IDC_KEY_PASSWORD, EM_LIMITTEXT, kMaxPassword, 0);
      st->my_key = MyKey();
      SetWindowTextW(GetDlgItem(dlg, IDC_KEY_MINE), Wide(st->my_key).c_str());
      CheckDlgButton(dlg, IDC_KEY_PASSONLY, BST_CHECKED);
      SetWindowTextW(GetDlgItem(dlg, IDC_KEY_FILE), Wide(st->path).c_str());
      if (st->unlock) {
        SetDlgItemTextA(dlg, IDOK, "Unlock");
        ShowWindow(GetDlgItem(dlg, IDC_KEY_OPENICON), SW_HIDE);
        ShowWindow(GetDlgItem(dlg, IDC_KEY_LOCKICON), SW_SHOW);
      }
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wp) == IDOK) {
        OnLockOrUnlock(dlg, *st);
        return TRUE;
      }
      if (LOWORD(wp) == IDCANCEL) {
        EndDialog(dlg, IDCANCEL);
        return TRUE;
      }
      break;
  }
  return FALSE;
}

}  // namespace

// Command 183: the first selected file of the zip list, else of the file list.
void OnFileLock(HWND hwnd, int /*id*/, int /*code*/) {
  MainWindow& w = Main();
  KeyDialogState st;
  for (const panes::PaneRow* r : SelectedSideRows(hwnd, IDC_ZIPLIST))
    if (r->kind == RowKind::File) {
      st.path = JoinPath(w.zips.folder, r->name);
      break;
    }
  if (st.path.empty()) {
    for (const panes::PaneRow* r : SelectedSideRows(hwnd, IDC_FILELIST))
      if (r->kind == RowKind::File) {
        st.path = JoinPath(w.files.folder, r->name);
        SendDlgItemMessageA(hwnd, IDC_FILELIST, LB_SETSEL, FALSE, -1);
        break;
      }
  }
  if (st.path.empty()) {
    ShowMessage("No file selected!", "Error", kMsgIconStop);
    return;
  }
  st.unlock = st.path.size() > 4 && EqualsNoCase(st.path.substr(st.path.size() - 4), ".zlk");
  DialogBoxParamW(App().instance, L"KEYDLG", hwnd, KeyProc, LPARAM(&st));
}

}  // namespace vp
