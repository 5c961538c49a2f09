/*
 * Runs the zip directory walk inside a Win32 dialog. ReadZipDirectory walks with a poll that pumps
 * messages and watches Escape and the caller's cancel hook. It then fills the list box in batches,
 * records row comments and sets the comment field and output buffer. SelectContentRow re-reads the
 * zip when a folder row is chosen, or shows an entry's detail and comment. The process-wide
 * reading flag stays set for a whole read, and selections arriving meanwhile are ignored.
 */
#include "zip/zip_listing_win.h"

#include <vector>

#include "core/messages.h"
#include "core/text.h"
#include "zip/description_store.h"
#include "zip/entry_details.h"
#include "zip/profile_access_win.h"

namespace vp::zip {
namespace {

// Rows put in before the first repaint, and per batch after it.
constexpr size_t kFirstRows = 128;
constexpr size_t kBatchRows = 4096;

std::wstring Wide(std::string_view s) {
  if (s.empty()) return {};
  int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), int(s.size()), nullptr, 0);
  std::wstring w(size_t(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), int(s.size()), w.data(), n);
  return w;
}

std::string Utf8(const std::wstring& w) {
  if (w.empty()) return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), nullptr, 0, nullptr, nullptr);
  std::string s(size_t(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), s.data(), n, nullptr, nullptr);
  return s;
}

void SetFieldText(HWND field, std::string_view text) {
  if (field) SetWindowTextW(field, Wide(text).c_str());
}

// One extra slot holds the terminator LB_GETTEXT writes; the string is then trimmed to the
// returned length, or emptied for an invalid index.
std::string ListText(HWND list, int index) {
  LRESULT len = SendMessageW(list, LB_GETTEXTLEN, WPARAM(index), 0);
  if (len == LB_ERR) return {};
  std::wstring w(size_t(len) + 1, L'\0');
  len = SendMessageW(list, LB_GETTEXT, WPARAM(index), LPARAM(w.data()));
  w.resize(len == LB_ERR ? 0 : size_t(len));
  return Utf8(w);
}

// The high bit is set only while Escape is held at the moment of the poll, so a press released
// between polls is missed.
bool EscapeDown() {
  return (GetAsyncKeyState(VK_ESCAPE) & 0x8000) != 0;
}

// The reading flag also covers the time the rows go into the list.
class ReadingFlag {
 public:
  ReadingFlag() { ZipListingFlags().reading = true; }
  ~ReadingFlag() { ZipListingFlags().reading = false; }
  ReadingFlag(const ReadingFlag&) = delete;
  ReadingFlag& operator=(const ReadingFlag&) = delete;
};

// Index -1 appends, and LB_INSERTSTRING does not sort, so rows keep the order the walk already
// sorted them into.
void InsertRows(HWND list, const std::vector<std::wstring>& rows, size_t from, size_t to) {
  for (size_t i = from; i < to; ++i) SendMessageW(list, LB_INSERTSTRING, WPARAM(-1), LPARAM(rows[i].c_str()));
}

}  // namespace

// Dispatches every message queued for the thread; a WM_QUIT taken off the queue is posted again so
// the outer message loop still ends.
void PumpPendingMessages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(int(msg.wParam));
      return;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// Maps a row to the user locale's case-insensitive sort key, whose bytewise order follows the
// locale's collation.
std::string ListBoxRowKey(std::string_view row) {
  std::wstring w = Wide(row);
  if (w.empty()) return {};
  int n = LCMapStringW(LOCALE_USER_DEFAULT, LCMAP_SORTKEY | NORM_IGNORECASE, w.c_str(), int(w.size()), nullptr, 0);
  std::string key(size_t(n > 0 ? n : 0), '\0');
  if (n > 0)
    LCMapStringW(LOCALE_USER_DEFAULT, LCMAP_SORTKEY | NORM_IGNORECASE, w.c_str(), int(w.size()),
                 reinterpret_cast<LPWSTR>(key.data()), n);
  // The key ends in a zero byte; without it "ab" and "abc" still compare as the list box does.
  while (!key.empty() && key.back() == '\0') key.pop_back();
  return key;
}

// Returns how many of the walk's rows went in; fewer than listing.rows.size() means the poll
// cancelled between batches, and then the top folder row is left out too.
size_t FillContentList(HWND list, const DirectoryListing& listing, const CancelFn& poll) {
  std::vector<std::wstring> rows;
  rows.reserve(listing.rows.size());
  size_t chars = 0;
  for (const ContentRow& r : listing.rows) {
    rows.push_back(Wide(r.text));
    chars += rows.back().size() + 1;
  }
  SendMessageW(list, LB_INITSTORAGE, WPARAM(rows.size() + 1), LPARAM(chars * sizeof(wchar_t)));
  // Every insertion with redrawing on repaints and rescrolls the list (milliseconds each under
  // Wine), so rows always go in with it off; it is switched on between batches to show them.
  size_t done = 0;
  while (done < rows.size()) {
    // No poll comes before the first batch, so something is always shown; 10,000 rows go in as
    // 128, 4096, 4096 and 1680.
    if (done > 0 && poll && poll()) return done;
    size_t to = std::min(rows.size(), done + (done == 0 ? kFirstRows : kBatchRows));
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    InsertRows(list, rows, done, to);
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
    // Only the first batch is painted at once; later batches are painted when the next poll pumps
    // messages.
    if (done == 0) UpdateWindow(list);
    done = to;
  }
  if (!listing.top_row.empty()) {
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    SendMessageW(list, LB_INSERTSTRING, 0, LPARAM(Wide(listing.top_row).c_str()));
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
  }
  return done;
}

int ReadZipDirectory(HWND window, std::string_view zip_name, std::string_view zip_folder, int list_id, char style,
                     std::string* output, std::string_view pattern, const ZipReadHooks& hooks) {
  HWND list = list_id ? GetDlgItem(window, list_id) : nullptr;
  DirectoryRequest req;
  req.zip_name = zip_name;
  req.zip_folder = zip_folder;
  req.fill_list = list != nullptr;
  req.style = style;
  req.dir_in_zip = hooks.dir_in_zip;
  req.want_output = output != nullptr;
  req.pattern = pattern;
  const bool lookup = req.LookupMode();
  if (list) SendMessageW(list, LB_RESETCONTENT, 0, 0);
  if (!lookup && hooks.set_busy) hooks.set_busy(true);

  ReadingFlag reading;
  HCURSOR wait = LoadCursor(nullptr, IDC_WAIT);
  auto poll = [&] {
    PumpPendingMessages();
    if (!lookup) SetCursor(wait);
    // Either the caller's hook or a held Escape key stops the walk or the filling.
    return (hooks.cancel_requested && hooks.cancel_requested()) || EscapeDown();
  };
  WinProfileAccess profile;
  DescriptionStore descriptions(profile);
  DirectoryListing listing = WalkZipDirectory(req, ZipListingFlags(), &descriptions, ListBoxRowKey, poll);
  ZipListingFlags().reading = true;
  // A matched lookup (result 1) leaves the list empty.
  if (list && listing.result == 0) {
    size_t shown = FillContentList(list, listing, poll);
    // The top row counts as shown only when every row went in, as FillContentList skips it after
    // an early return.
    bool top_shown = shown == listing.rows.size() && !listing.top_row.empty();
    RecordRowComments(descriptions, listing, shown, top_shown);
  }
  if (listing.comment_field) {
    SetFieldText(GetDlgItem(window, kCommentFieldId), *listing.comment_field);
    if (hooks.comment_shown) hooks.comment_shown(!listing.comment_field->empty());
  }
  // Outside style 'x' the buffer is overwritten only when an install.exe or setup.exe entry was
  // found; otherwise the caller's value stays.
  if (output) {
    if (style == kStyleCollect) {
      if (!output->empty() && output->back() != '|' && !listing.output.empty()) *output += '|';
      *output += listing.output;
    } else if (!listing.output.empty()) {
      *output = listing.output;
    }
  }
  if (!lookup && hooks.set_busy) hooks.set_busy(false);
  return listing.result;
}

// Returns true only when the row changed folder and the list was re-read; entry rows show their
// detail and comment and return false.
bool SelectContentRow(HWND window, int index, std::string& dir_in_zip, std::string_view zip_name,
                      std::string_view zip_folder, char style, const ZipReadHooks& hooks) {
  // Ignored while a read is refilling the list, and for no selection (-1).
  if (ZipListingFlags().reading || index < 0) return false;
  HWND list = GetDlgItem(window, kContentListId);
  std::string row = ListText(list, index);
  bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
  if (NavigateContentRow(dir_in_zip, row, size_t(index), ctrl)) {
    ZipReadHooks again = hooks;
    again.dir_in_zip = dir_in_zip;
    ReadZipDirectory(window, zip_name, zip_folder, kContentListId, style, nullptr, "", again);
    return true;
  }
  if (!row.empty() && row.front() == '<') return false;
  SetFieldText(GetDlgItem(window, kDetailFieldId), DetailForInfoLine(GetEntryDetail(DetailKeyOfRow(row))));
  WinProfileAccess profile;
  std::string comment = DescriptionStore(profile).RowComment(size_t(index));
  SetFieldText(GetDlgItem(window, kCommentFieldId), comment);
  if (hooks.comment_shown) hooks.comment_shown(!comment.empty());
  return false;
}

// The callback hears only of a non-empty description; an empty one clears the field without
// telling the caller.
void ShowDescription(HWND field, std::string_view name, const std::function<void(bool)>& comment_shown) {
  WinProfileAccess profile;
  std::string text = DescriptionStore(profile).ShownDescription(name);
  SetFieldText(field, text);
  if (comment_shown && !text.empty()) comment_shown(true);
}

std::string StartDescribe(HWND window, std::string_view program_folder) {
  HWND field = GetDlgItem(window, kDetailFieldId);
  std::wstring w(size_t(GetWindowTextLengthW(field)) + 1, L'\0');
  w.resize(size_t(GetWindowTextW(field, w.data(), int(w.size()))));
  std::string detail = Utf8(w);
  // The name ends at the first " - ", so a name containing that sequence is cut there.
  size_t dash = detail.find(" - ");
  if (dash == std::string::npos) {
    ShowMessage("No file selected.", "");
    return {};
  }
  std::string name = detail.substr(0, dash);
  std::string folder(program_folder);
  if (!folder.empty() && folder.back() != '\\') folder += '\\';
  std::string command = "\"" + folder + "desc.exe\" -a " + name;
  UINT r = WinExec(command.c_str(), SW_SHOWNORMAL);
  if (auto failure = CheckStartResult(intptr_t(r), "desc.exe")) ShowMessage(failure->text, failure->caption);
  return name;
}

}  // namespace vp::zip
