// desc.exe: edits the description of one file in desc.ini.  "desc.exe -a <file>" comes from the
// describe command, "desc.exe <file>" from the Run-with menu.
#include <windows.h>

#include <string>

#include "core/messages.h"
#include "panes/description_store.h"
#include "platform/win32/command_tail.h"
#include "platform/win32/message_box.h"
#include "platform/win32/message_pump.h"
#include "platform/win32/text.h"
#include "platform/win32/window_text.h"
#include "store/profile_access_win.h"
#include "tools/desc/desc_args.h"

namespace {

// The control id of the edit field, used to create it and to look it up again.
constexpr int kIdText = 100;
constexpr wchar_t kClassName[] = L"VelopakDesc";

// Shared by WinMain and the window procedure through GWLP_USERDATA. `saved` is set only by OK, and
// `written` holds the store's result.
struct Editor {
  std::string file;
  std::string text;
  bool saved = false;
  bool written = false;
  HWND edit = nullptr;
};

// Written before the window goes, so whoever becomes active next already reads the new text.
bool WriteDescription(const Editor& ed) {
  vp::WinProfileAccess profile;
  return vp::panes::DescriptionStore(profile).SetDescription(ed.file, ed.text);
}

// Creates a visible child with the given id and gives it the dialog font, since a window made with
// CreateWindowExW otherwise draws with the system font.
void AddChild(HWND parent, const wchar_t* cls, const std::wstring& text, DWORD style, int x, int y, int w, int h,
              int id, HFONT font) {
  HWND c = CreateWindowExW(0, cls, text.c_str(), WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent, HMENU(INT_PTR(id)),
                           GetModuleHandleW(nullptr), nullptr);
  SendMessageW(c, WM_SETFONT, WPARAM(font), FALSE);
}

LRESULT CALLBACK EditorProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // Zero until WM_CREATE stores the pointer; none of the messages that use ed arrive before that.
  auto* ed = reinterpret_cast<Editor*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  switch (msg) {
    case WM_CREATE: {
      ed = static_cast<Editor*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, LONG_PTR(ed));
      HFONT font = HFONT(GetStockObject(DEFAULT_GUI_FONT));
      AddChild(hwnd, L"STATIC", vp::Wide(ed->file), SS_LEFT | SS_NOPREFIX | SS_PATHELLIPSIS, 10, 10, 380, 18, -1, font);
      AddChild(hwnd, L"EDIT", vp::Wide(ed->text),
               WS_BORDER | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN, 10, 32, 380, 96,
               kIdText, font);
      AddChild(hwnd, L"BUTTON", L"OK", WS_TABSTOP | BS_DEFPUSHBUTTON, 230, 138, 75, 24, IDOK, font);
      AddChild(hwnd, L"BUTTON", L"Cancel", WS_TABSTOP, 315, 138, 75, 24, IDCANCEL, font);
      ed->edit = GetDlgItem(hwnd, kIdText);
      // The edit field accepts at most kCommentKept characters.
      SendMessageW(ed->edit, EM_LIMITTEXT, vp::zip::kCommentKept, 0);
      SetFocus(ed->edit);
      return 0;
    }
    case WM_COMMAND:
      if (LOWORD(wp) == IDOK) {
        // OK reads the field, then writes, then closes; Cancel and the close box close without
        // writing.
        ed->text = vp::WindowText(ed->edit);
        ed->saved = true;
        ed->written = WriteDescription(*ed);
        DestroyWindow(hwnd);
      } else if (LOWORD(wp) == IDCANCEL) {
        DestroyWindow(hwnd);
      }
      return 0;
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_DESTROY:
      // Ends the message loop in RunEditor, and with it the program.
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

// Gives true only when OK was pressed. A window that could not be created, Cancel and the close
// box all give false.
bool RunEditor(HINSTANCE inst, int show, Editor& ed) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = EditorProc;
  wc.hInstance = inst;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = HBRUSH(COLOR_BTNFACE + 1);
  wc.lpszClassName = kClassName;
  RegisterClassW(&wc);
  // 400 × 172 is the client area; AdjustWindowRect enlarges it to the outer size for the caption
  // and the frame.
  RECT r{0, 0, 400, 172};
  DWORD style = WS_CAPTION | WS_SYSMENU | WS_POPUP;
  AdjustWindowRect(&r, style, FALSE);
  HWND hwnd = CreateWindowExW(WS_EX_DLGMODALFRAME, kClassName, L"File Description", style, CW_USEDEFAULT, CW_USEDEFAULT,
                              r.right - r.left, r.bottom - r.top, nullptr, nullptr, inst, &ed);
  if (!hwnd) return false;
  ShowWindow(hwnd, show);
  vp::RunMessageLoop(hwnd);
  return ed.saved;
}

}  // namespace

// Exit codes: 1 when no file was named or the write failed, 0 when the user cancelled or the text
// was written.
int WINAPI WinMain(HINSTANCE inst, HINSTANCE, LPSTR, int show) {
  vp::InstallMessageBoxSink();
  Editor ed;
  ed.file = vp::tools::DescFileArgument(vp::CommandTail());
  if (ed.file.empty()) {
    vp::ShowMessage("No file selected.", "");
    return 1;
  }
  vp::WinProfileAccess profile;
  vp::panes::DescriptionStore store(profile);
  // The current description is loaded first so that the editor opens with it.
  ed.text = store.Description(ed.file);
  if (!RunEditor(inst, show, ed)) return 0;
  return ed.written ? 0 : 1;
}
