/*
 * Reads list-box rows and window texts as UTF-16 through the W calls, sizing each buffer from the
 * reported length first, then converts the result to UTF-8.
 */
#include "platform/win32/window_text.h"

#include "platform/win32/text.h"

namespace vp {

std::string ListBoxText(HWND list, int row) {
  LRESULT len = SendMessageW(list, LB_GETTEXTLEN, WPARAM(row), 0);
  if (len == LB_ERR || len <= 0) return {};
  // The extra character leaves room for the terminating null the control writes.
  std::wstring w(size_t(len) + 1, L'\0');
  len = SendMessageW(list, LB_GETTEXT, WPARAM(row), LPARAM(w.data()));
  if (len == LB_ERR || len <= 0) return {};
  w.resize(size_t(len));
  return Utf8(w);
}

std::string WindowText(HWND window) {
  int len = GetWindowTextLengthW(window);
  if (len <= 0) return {};
  std::wstring w(size_t(len) + 1, L'\0');
  len = GetWindowTextW(window, w.data(), int(w.size()));
  w.resize(len > 0 ? size_t(len) : 0);
  return Utf8(w);
}

}  // namespace vp
