#include "panes/content_list_win.h"

#include <chrono>
#include <vector>

#include "core/messages.h"
#include "core/text.h"
#include "panes/description_store.h"
#include "platform/win32/list_order.h"
#include "platform/win32/message_pump.h"
#include "platform/win32/text.h"
#include "platform/win32/window_text.h"
#include "store/profile_access_win.h"
#include "zip/entry_details.h"

namespace vp::panes {

using zip::CancelFn;
using zip::ContentRow;
using zip::DirectoryListing;
using zip::DirectoryRequest;
namespace {

// How long a zip read goes before it lets the window paint and its timers run.
constexpr std::chrono::milliseconds kQuietRead{250};

void SetFieldText(HWND field, std::string_view text) {
  if (field) SetWindowTextW(field, Wide(text).c_str());
}

bool EscapeDown() {
  return (GetAsyncKeyState(VK_ESCAPE) & 0x8000) != 0;
}

// The reading flag also covers the time the rows go into the list.
class ReadingFlag {
 public:
  explicit ReadingFlag(Pane& pane) : pane_(pane) { pane_.reading = true; }
  ~ReadingFlag() { pane_.reading = false; }
  ReadingFlag(const ReadingFlag&) = delete;
  ReadingFlag& operator=(const ReadingFlag&) = delete;

 private:
  Pane& pane_;
};

Pane& PaneOf(const ZipReadHooks& hooks) {
  return hooks.pane ? *hooks.pane : ContentPane();
}

}  // namespace

Pane& ContentPane() {
  static Pane pane;
  return pane;
}

const PaneRow* RowAt(HWND list, const Pane& pane, int index) {
  // The list and its pane go together only while they hold the same number of rows.
  if (index < 0 || SendMessageW(list, LB_GETCOUNT, 0, 0) != LRESULT(pane.rows.size())) return nullptr;
  return size_t(index) < pane.rows.size() ? &pane.rows[size_t(index)] : nullptr;
}

std::vector<const PaneRow*> SelectedRows(HWND list, const Pane& pane) {
  LRESULT count = SendMessageW(list, LB_GETSELCOUNT, 0, 0);
  if (count <= 0 || SendMessageW(list, LB_GETCOUNT, 0, 0) != LRESULT(pane.rows.size())) return {};
  std::vector<int> indexes(static_cast<size_t>(count));
  count = SendMessageW(list, LB_GETSELITEMS, WPARAM(count), LPARAM(indexes.data()));
  std::vector<size_t> chosen;
  for (LRESULT i = 0; i < count; ++i) chosen.push_back(size_t(indexes[size_t(i)]));
  return Selection(pane, chosen);
}

size_t FillContentList(HWND list, DirectoryListing& listing, Pane& pane) {
  size_t shown = listing.rows.size();
  pane.rows = TakeContentRows(listing, true);
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  LRESULT r = SendMessageW(list, LB_SETCOUNT, WPARAM(pane.rows.size()), 0);
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
  if (r == LB_ERR || r == LB_ERRSPACE) {
    pane.rows.clear();
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    return 0;
  }
  return shown;
}

int FindRowByFirstLetter(const Pane& pane, int after, wchar_t typed) {
  wchar_t want[2] = {typed, 0};
  CharLowerBuffW(want, 1);
  int n = int(pane.rows.size());
  for (int k = 1; k <= n; ++k) {
    int i = ((after < 0 ? -1 : after) + k) % n;
    const std::string& text = pane.rows[size_t(i)].text;
    if (text.empty()) continue;
    auto lead = static_cast<unsigned char>(text[0]);
    if (lead < 0x80 && want[0] < 0x80) {  // the usual case, without a conversion per row
      if (lead >= 'A' && lead <= 'Z') lead = static_cast<unsigned char>(lead + 32);
      if (wchar_t(lead) == want[0]) return i;
      continue;
    }
    std::wstring first = Wide(std::string_view(text).substr(0, std::min<size_t>(4, text.size())));
    if (first.empty()) continue;
    wchar_t c[2] = {first[0], 0};
    CharLowerBuffW(c, 1);
    if (c[0] == want[0]) return i;
  }
  return -1;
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
  req.poll_every_ms = hooks.poll_every_ms;
  req.same_zip_folder_change = hooks.folder_change && list && PaneOf(hooks).zip == zip_name;
  const bool lookup = req.LookupMode();
  Pane& pane = PaneOf(hooks);
  if (list) {
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    pane.rows.clear();
    pane.zip = std::string(zip_name);
    pane.folder = hooks.dir_in_zip;
  }
  if (!lookup && hooks.set_busy) hooks.set_busy(true);

  ReadingFlag reading(pane);
  HCURSOR wait = LoadCursor(nullptr, IDC_WAIT);
  // A short read takes only the keyboard and the mouse (a cancel); painting and timers wait until
  // it has run a while, so that redrawing the rest of the window does not hold up its rows.
  const auto started = std::chrono::steady_clock::now();
  auto poll = [&] {
    if (std::chrono::steady_clock::now() - started < kQuietRead)
      DispatchPendingInput();
    else
      DispatchPendingMessages();
    if (!lookup) SetCursor(wait);
    return (hooks.cancel_requested && hooks.cancel_requested()) || EscapeDown();
  };
  WinProfileAccess profile;
  DescriptionStore descriptions(profile);
  DirectoryListing listing = zip::WalkZipDirectory(req, zip::ZipListingFlags(), &descriptions, ListBoxBefore, poll);
  if (list && listing.result == 0) {
    FillContentList(list, listing, pane);
    // Other programs read the comments of the rows there.
    RecordRowComments(descriptions, pane.rows);
  }
  // What went wrong is said once the rows that could be read are on screen.
  ShowNotices(listing);
  if (listing.comment_field) {
    SetFieldText(GetDlgItem(window, kCommentFieldId), *listing.comment_field);
    if (hooks.comment_shown) hooks.comment_shown(!listing.comment_field->empty());
  }
  if (output && !listing.output.empty()) *output = listing.output;
  if (!lookup && hooks.set_busy) hooks.set_busy(false);
  return listing.result;
}

std::vector<std::string> EntriesBelow(std::string_view zip_name, std::string_view zip_folder, std::string_view folder,
                                      const ZipReadHooks& hooks) {
  DirectoryRequest req;
  req.zip_name = zip_name;
  req.zip_folder = zip_folder;
  req.style = zip::kStyleCollect;
  req.dir_in_zip = std::string(folder) + "/";
  req.poll_every_ms = hooks.poll_every_ms;
  req.same_zip_folder_change = true;  // the zip shown: its directory is kept while the file is unchanged
  if (hooks.set_busy) hooks.set_busy(true);
  auto poll = [&] {
    DispatchPendingInput();
    return (hooks.cancel_requested && hooks.cancel_requested()) || EscapeDown();
  };
  DirectoryListing listing = zip::WalkZipDirectory(req, zip::ZipListingFlags(), nullptr, ListBoxBefore, poll);
  ShowNotices(listing);
  if (hooks.set_busy) hooks.set_busy(false);
  if (listing.cancelled) return {};
  return std::move(listing.collected);
}

bool SelectContentRow(HWND window, int index, std::string& dir_in_zip, std::string_view zip_name,
                      std::string_view zip_folder, char style, const ZipReadHooks& hooks) {
  if (PaneOf(hooks).reading || index < 0) return false;
  HWND list = GetDlgItem(window, kContentListId);
  const PaneRow* found = RowAt(list, PaneOf(hooks), index);
  if (!found) return false;
  const PaneRow row = *found;  // a new listing replaces the pane's rows
  // Ctrl toggles and Shift extends a selection: neither opens the folder row the caret lands on
  // (Shift+Home from the last row selects the whole folder, the top row included).
  bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0 || (GetKeyState(VK_SHIFT) & 0x8000) != 0;
  if (NavigateToRow(dir_in_zip, row, ctrl)) {
    ZipReadHooks again = hooks;
    again.dir_in_zip = dir_in_zip;
    again.folder_change = true;
    ReadZipDirectory(window, zip_name, zip_folder, kContentListId, style, nullptr, "", again);
    return true;
  }
  if (row.kind != RowKind::Entry) return false;
  const std::string line = zip::DetailForInfoLine(RowDetail(row));
  SetFieldText(GetDlgItem(window, kDetailFieldId), line);
  if (hooks.row_shown) hooks.row_shown(row.lowered ? ToLowerAscii(row.text) : row.text, line);
  const std::string& comment = row.comment;
  SetFieldText(GetDlgItem(window, kCommentFieldId), comment);
  if (hooks.comment_shown) hooks.comment_shown(!comment.empty());
  return false;
}

void ShowDescription(HWND field, std::string_view name, const std::function<void(bool)>& comment_shown) {
  WinProfileAccess profile;
  std::string text = DescriptionStore(profile).ShownDescription(name);
  SetFieldText(field, text);
  if (comment_shown && !text.empty()) comment_shown(true);
}

std::string StartDescribe(std::string_view shown, std::string_view program_folder) {
  if (shown.empty()) {
    ShowMessage("No file selected.", "");
    return {};
  }
  std::string name(shown);
  std::string folder(program_folder);
  if (!folder.empty() && folder.back() != '\\') folder += '\\';
  std::string command = "\"" + folder + "desc.exe\" -a " + name;
  UINT r = WinExec(command.c_str(), SW_SHOWNORMAL);
  if (auto failure = CheckStartResult(intptr_t(r), "desc.exe")) ShowMessage(failure->text, failure->caption);
  return name;
}

}  // namespace vp::panes
