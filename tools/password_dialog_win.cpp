/*
 * Asks for a password in a modal dialog whose template is built in memory. TemplateBuilder appends
 * the header and each control to a byte buffer in the layout DialogBoxIndirectParamW reads.
 * RunPasswordDialog lays out a prompt, one or two password fields and OK/Cancel, and hands a
 * DialogData to PasswordDlgProc through the init parameter. The procedure keeps that pointer in
 * DWLP_USER and reads and wipes the fields on OK. It stores the answer only when the entry is
 * accepted.
 */
#include "tools/password_dialog_win.h"

#include <vector>

#include "platform/win32/text.h"
#include "zip/aes_crypt.h"

namespace vp::tools {
namespace {

// The template is built in memory: the dialog belongs to the companion programs alone.
class TemplateBuilder {
 public:
  // Writes menu, class, caption, point size and face in that order after the header; DS_SETFONT
  // makes the dialog read the last two. items goes into cdit and must equal the number of Item
  // calls that follow.
  void Dialog(const std::wstring& caption, short cx, short cy, int items) {
    // The header and each item template must start on a DWORD boundary.
    Align(4);
    DLGTEMPLATE t{};
    t.style = DS_MODALFRAME | DS_CENTER | DS_SETFONT | DS_SETFOREGROUND | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    t.cdit = WORD(items);
    t.cx = cx;
    t.cy = cy;
    Raw(&t, sizeof(t));
    Word(0);  // no menu
    Word(0);  // default class
    String(caption);
    Word(8);
    String(L"MS Shell Dlg");
  }
  void Item(DWORD style, short x, short y, short cx, short cy, WORD id, WORD cls, const std::wstring& text) {
    Align(4);
    DLGITEMTEMPLATE it{};
    it.style = style | WS_CHILD | WS_VISIBLE;
    it.x = x;
    it.y = y;
    it.cx = cx;
    it.cy = cy;
    it.id = id;
    Raw(&it, sizeof(it));
    // 0xFFFF followed by an ordinal names a predefined control class instead of a class-name
    // string.
    Word(0xFFFF);
    Word(cls);
    String(text);
    Word(0);  // no creation data
  }
  const DLGTEMPLATE* get() const { return reinterpret_cast<const DLGTEMPLATE*>(buf_.data()); }

 private:
  void Raw(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    buf_.insert(buf_.end(), b, b + n);
  }
  void Word(WORD w) { Raw(&w, 2); }
  // Writes the terminating null as well, at two bytes per character.
  void String(const std::wstring& s) { Raw(s.c_str(), (s.size() + 1) * 2); }
  void Align(size_t a) {
    while (buf_.size() % a) buf_.push_back(0);
  }
  std::vector<uint8_t> buf_;
};

constexpr WORD kButton = 0x0080, kEdit = 0x0081, kStatic = 0x0082;

struct DialogData {
  const PasswordQuestion* q;
  std::string answer;
};

// Reads an edit field as UTF-8, then wipes the wide copy and empties the control, so the text is
// left only in the returned string.
std::string ReadField(HWND dlg, int id) {
  HWND edit = GetDlgItem(dlg, id);
  int n = GetWindowTextLengthW(edit);
  // The extra character is room for the null GetWindowTextW writes.
  std::wstring w(size_t(n) + 1, L'\0');
  GetWindowTextW(edit, w.data(), n + 1);
  w.resize(size_t(n));
  std::string s = Utf8(w);
  zip::WipeBytes(w.data(), w.size() * sizeof(wchar_t));
  SetWindowTextW(edit, L"");
  return s;
}

INT_PTR CALLBACK PasswordDlgProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  // The pointer is null until WM_INITDIALOG stores it; it is only used afterwards.
  auto* d = reinterpret_cast<DialogData*>(GetWindowLongPtrW(dlg, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG: {
      SetWindowLongPtrW(dlg, DWLP_USER, lp);
      d = reinterpret_cast<DialogData*>(lp);
      SendDlgItemMessageW(dlg, IDC_PASSWORD_EDIT, EM_LIMITTEXT, 256, 0);
      SetFocus(GetDlgItem(dlg, IDC_PASSWORD_EDIT));
      // Returns FALSE because focus was set here; TRUE would let the dialog move it to its default
      // control.
      return FALSE;
    }
    case WM_COMMAND:
      if (LOWORD(wp) == IDOK) {
        std::string a = ReadField(dlg, IDC_PASSWORD_EDIT);
        if (d->q->confirm) {
          std::string b = ReadField(dlg, IDC_PASSWORD_CONFIRM);
          bool same = a == b;
          zip::WipeString(b);
          // An empty or mismatched entry keeps the dialog open with a new hint. Both fields were
          // already cleared by ReadField.
          if (!same || a.empty()) {
            zip::WipeString(a);
            SetDlgItemTextW(dlg, IDC_PASSWORD_TEXT,
                            same ? L"Enter a password (it cannot be empty), then the same password again."
                                 : L"The two passwords differ. Enter the password twice.");
            SetFocus(GetDlgItem(dlg, IDC_PASSWORD_EDIT));
            return TRUE;
          }
        }
        d->answer = std::move(a);
        EndDialog(dlg, IDOK);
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

std::wstring PasswordDialogCaption(Tool tool) {
  return tool == Tool::kZip ? L"Velopak zip - password" : L"Velopak unzip - password";
}

std::optional<std::string> RunPasswordDialog(HWND owner, const PasswordQuestion& q) {
  std::wstring text;
  if (q.confirm)
    text = L"Password to encrypt the files added to\n" + Wide(q.zip) + L"\n(enter it twice):";
  else
    text = std::wstring(q.again ? L"Wrong password. " : L"") + L"Password for " + Wide(q.entry) + L"\nin " +
           Wide(q.zip) + L":";
  // These sizes are in dialog units, and the dialog is taller when the confirm field is present.
  const short w = 240, edit_y = 40, h = q.confirm ? 96 : 80;
  TemplateBuilder t;
  // 5 items with the confirm field, else 4, matching the Item calls below.
  t.Dialog(PasswordDialogCaption(q.tool), w, h, q.confirm ? 5 : 4);
  t.Item(SS_LEFT | SS_NOPREFIX, 8, 7, w - 16, 30, IDC_PASSWORD_TEXT, kStatic, text);
  t.Item(ES_PASSWORD | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 8, edit_y, w - 16, 13, IDC_PASSWORD_EDIT, kEdit, L"");
  if (q.confirm)
    t.Item(ES_PASSWORD | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 8, edit_y + 17, w - 16, 13, IDC_PASSWORD_CONFIRM,
           kEdit, L"");
  t.Item(BS_DEFPUSHBUTTON | WS_TABSTOP, w - 118, h - 21, 52, 14, IDOK, kButton, L"OK");
  t.Item(BS_PUSHBUTTON | WS_TABSTOP, w - 60, h - 21, 52, 14, IDCANCEL, kButton, L"Cancel");
  DialogData d{&q, {}};
  // d lives on this stack frame until the modal call returns, so the pointer passed in stays
  // valid.
  INT_PTR r = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), t.get(), owner, PasswordDlgProc, LPARAM(&d));
  // Cancel, closing the dialog or a failed call all give nullopt.
  if (r != IDOK) return std::nullopt;
  return std::move(d.answer);
}

}  // namespace vp::tools
