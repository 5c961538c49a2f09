// The path combos of the two sides: the current path with its ancestors, and the previous folder
// as the one last entry.
#include <windows.h>

#include <string>

#include "app/listing/listing.h"
#include "app/shell/app.h"
#include "app/widgets/flat_buttons.h"
#include "core/listing_rules.h"
#include "core/text.h"
#include "resources/resource_ids.h"
#include "store/settings.h"

namespace vp {
namespace {

struct ComboSide {
  bool started = false;
  std::string shown;     // the path the combo shows
  std::string previous;  // the previous-folder entry
};

ComboSide& Side(int combo_id) {
  static ComboSide work, zip;
  return combo_id == IDC_ZIPPATH ? zip : work;
}

void SelectPath(HWND combo, const std::string& path) {
  LRESULT at = SendMessageA(combo, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(path.c_str()));
  if (at != CB_ERR) SendMessageA(combo, CB_SETCURSEL, WPARAM(at), 0);
  SetWindowTextA(combo, path.c_str());
}

std::string WithoutTrailingSlash(std::string path) {
  if (path.size() > 3 && path.back() == '\\') path.pop_back();
  return path;
}

// The folder button of a side shows whether the side is at the desktop, the documents or elsewhere;
// the button is only touched when that kind changes.
void UpdateFolderButton(HWND hwnd, int combo_id, const std::string& path) {
  int button = combo_id == IDC_ZIPPATH ? IDC_ZIPFOLDERICON : IDC_WORKFOLDERICON;
  const SpecialFolders& s = Specials();
  std::string here = WithoutTrailingSlash(path);
  const char* kind = "g_ofolder";
  if (!s.desktop.empty() && EqualsNoCase(here, WithoutTrailingSlash(s.desktop)))
    kind = "g_desk";
  else if (!s.documents.empty() && EqualsNoCase(here, WithoutTrailingSlash(s.documents)))
    kind = "g_mydocs";
  std::string shown;
  if (!FlatButtonInfo(hwnd, button, &shown, nullptr) || shown == kind) return;
  ChangeBtn(App().instance, hwnd, button, kind);
}

}  // namespace

void SetPathCombo(HWND hwnd, int combo_id, const std::string& path) {
  HWND combo = GetDlgItem(hwnd, combo_id);
  if (!combo || path.empty()) return;
  const char* key = combo_id == IDC_ZIPPATH ? "PrevZipdir" : "PrevWorkdir";
  ComboSide& side = Side(combo_id);
  if (!side.started) {
    side.started = true;
    side.previous = SettingText(key);
  }
  ComboUpdate update = UpdatePathCombo(side.shown, path, side.previous);
  bool rebuild =
      update.rebuild_chain || SendMessageA(combo, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(path.c_str())) == CB_ERR;
  if (rebuild) {
    SendMessageA(combo, CB_RESETCONTENT, 0, 0);
    // Every ancestor is a prefix of the next, so the chain goes in already sorted.
    for (const std::string& entry : PathChain(path)) SendMessageA(combo, CB_ADDSTRING, 0, LPARAM(entry.c_str()));
    if (!update.previous.empty() && !EqualsNoCase(update.previous, path))
      SendMessageA(combo, CB_INSERTSTRING, WPARAM(-1), LPARAM(update.previous.c_str()));
  }
  if (update.previous != side.previous) WriteSetting(key, update.previous);
  side.previous = update.previous;
  side.shown = path;
  SelectPath(combo, path);
  UpdateFolderButton(hwnd, combo_id, path);
}

}  // namespace vp
