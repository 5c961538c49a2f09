// Mime mode: the zip list shows mail and news files; the selected one's attachments fill the
// content list like the entries of a zip, and the Unzip button (or a double click) decodes them.
// The content pane keeps one row per attachment, and the attachment records beside it in the
// same order, so a command acts on exactly the rows the user sees.
#include "app/mail/mail_mode.h"

#include <string>
#include <vector>

#include "app/launch/launcher.h"
#include "app/listing/listing.h"
#include "app/shell/app.h"
#include "app/shell/main_window.h"
#include "core/messages.h"
#include "core/text.h"
#include "mail/attachments.h"
#include "panes/content_list_win.h"
#include "platform/win32/text.h"
#include "resources/resource_ids.h"

namespace vp {
namespace {

struct Listed {
  std::string mail_path;  // the mail the rows came from
  std::vector<mail::Attachment> attachments;
};

Listed& Shown() {
  static Listed listed;
  return listed;
}

const char* EncodingText(const mail::Attachment& a) {
  switch (a.encoding) {
    case mail::Encoding::kBase64:
      return "base64";
    case mail::Encoding::kQuotedPrintable:
      return "quoted-printable";
    case mail::Encoding::kUuencode:
      return "uuencode";
    case mail::Encoding::kText:
      return "text";
    case mail::Encoding::kUnknown:
      break;
  }
  return "unknown encoding";
}

// Whether the attachments listed are those of the mail the window shows.
bool ShowsMailOnShow(const Listed& shown) {
  return EqualsNoCase(shown.mail_path, JoinPath(Main().zips.folder, Main().content.zip));
}

// The attachments behind the selected content rows (every attachment when none is selected).
std::vector<mail::Attachment> ChosenAttachments(HWND hwnd, bool all_when_none) {
  const Listed& shown = Shown();
  const panes::Pane& pane = Main().content;
  std::vector<mail::Attachment> chosen;
  // The rows are the attachments of the mail on show, or there is nothing to take.
  if (!ShowsMailOnShow(shown) || shown.attachments.size() != pane.rows.size()) return chosen;
  HWND list = GetDlgItem(hwnd, IDC_CONTENTLIST);
  int count = int(SendMessageA(list, LB_GETSELCOUNT, 0, 0));
  if (count > 0) {
    std::vector<int> rows(static_cast<size_t>(count), 0);
    count = int(SendMessageA(list, LB_GETSELITEMS, WPARAM(count), LPARAM(rows.data())));
    for (int i = 0; i < count; ++i)
      if (rows[size_t(i)] >= 0 && size_t(rows[size_t(i)]) < shown.attachments.size())
        chosen.push_back(shown.attachments[size_t(rows[size_t(i)])]);
  } else if (all_when_none) {
    chosen = shown.attachments;
  }
  return chosen;
}

mail::ExtractHooks Hooks() {
  mail::ExtractHooks hooks;
  hooks.ask_replace = [](const std::string& path) {
    return ShowMessage("Above file may already exist.  Do you want to replace it?", path,
                       kMsgYesNo | kMsgIconQuestion) == kAnswerYes;
  };
  hooks.cancel = [] {
    PumpMessages();
    return Busy().cancel;
  };
  return hooks;
}

// Says why an extraction failed; nothing for a success, a declined replacement or a cancel.
void Report(const mail::ExtractResult& r, const std::string& mail_path) {
  switch (r.status) {
    case mail::ExtractStatus::kWritten:
    case mail::ExtractStatus::kDeclined:
    case mail::ExtractStatus::kCancelled:
      return;
    case mail::ExtractStatus::kCreateFailed:
      ShowMessage("Unable to create above file.", r.output_path, kMsgIconExclamation);
      return;
    case mail::ExtractStatus::kReadFailed:
      ShowMessage("Unable to open above file", mail_path, kMsgIconExclamation);
      return;
    case mail::ExtractStatus::kWriteFailed:
      ShowMessage("Unable to write to above file.  Is disk full?", r.output_path, kMsgIconStop);
      return;
    case mail::ExtractStatus::kUnknownEncoding:
      ShowMessage("Cannot handle above content encoding type.", r.encoding_name, kMsgIconExclamation);
      return;
    case mail::ExtractStatus::kNotFound:
      ShowMessage("The mail file changed since its attachments were listed.  Select it again to list them anew.",
                  mail_path, kMsgIconExclamation);
      return;
  }
}

}  // namespace

bool ListAttachments(HWND hwnd, const std::string& mail_name) {
  MainWindow& w = Main();
  Listed& shown = Shown();
  panes::Pane& pane = Main().content;
  HWND list = GetDlgItem(hwnd, IDC_CONTENTLIST);
  const std::string path = JoinPath(w.zips.folder, mail_name);
  mail::ScanResult scan = mail::ScanAttachments(path);
  shown.mail_path = path;
  shown.attachments.clear();
  pane.rows.clear();
  pane.folder.clear();
  pane.zip = mail_name;
  if (scan.status != mail::ScanStatus::kOk) {
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    ShowMessage("Unable to open above file", path, kMsgIconExclamation);
    return false;
  }
  shown.attachments = std::move(scan.attachments);
  pane.rows.reserve(shown.attachments.size());
  for (const mail::Attachment& a : shown.attachments) {
    panes::PaneRow row;
    row.kind = RowKind::Entry;
    row.name = a.name;
    row.text = a.name;
    row.facts.size = a.size_hint;
    pane.rows.push_back(std::move(row));
  }
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  SendMessageW(list, LB_SETCOUNT, WPARAM(pane.rows.size()), 0);
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
  const std::string info = std::to_string(shown.attachments.size()) +
                           (shown.attachments.size() == 1 ? " attachment in " : " attachments in ") + mail_name;
  SetDlgItemTextW(hwnd, IDC_INFO1, Wide(info).c_str());
  return true;
}

void ShowAttachmentInfo(HWND hwnd, int row) {
  const Listed& shown = Shown();
  if (row < 0 || size_t(row) >= shown.attachments.size()) return;
  const mail::Attachment& a = shown.attachments[size_t(row)];
  std::string line = a.name + " - " + EncodingText(a) + " - " + std::to_string(a.size_hint) + " bytes encoded";
  if (!a.raw_name.empty() && a.raw_name != a.name) line += " (named \"" + a.raw_name + "\" in the mail)";
  ShowRowInfo(hwnd, a.name, line);
}

bool DecodeAttachments(HWND hwnd, const std::string& folder) {
  const Listed& shown = Shown();
  std::vector<mail::Attachment> chosen = ChosenAttachments(hwnd, true);
  if (chosen.empty()) {
    ShowMessage("Select a mail or news file on the left side; its attachments are listed below it.", "Mime mode",
                kMsgIconInformation);
    return false;
  }
  EnterBusy();
  mail::ExtractResult r = mail::ExtractAttachments(shown.mail_path, chosen, folder, Hooks());
  LeaveBusy();
  Report(r, shown.mail_path);
  ListWorkingSide();
  return r.status == mail::ExtractStatus::kWritten || r.status == mail::ExtractStatus::kDeclined;
}

void ViewAttachment(HWND hwnd, int row) {
  const Listed& shown = Shown();
  if (row < 0 || size_t(row) >= shown.attachments.size() || !ShowsMailOnShow(shown)) return;
  const mail::Attachment& a = shown.attachments[size_t(row)];
  const std::string folder = App().temp_folder + "~tmpmail";
  CreateDirectoryW(Wide(folder).c_str(), nullptr);
  const std::string out = mail::AttachmentOutputPath(folder, a);
  if (out.empty()) return;
  mail::ExtractHooks hooks = Hooks();
  // A copy from an earlier view is replaced without a question: it is ours.
  hooks.ask_replace = [](const std::string&) { return true; };
  EnterBusy();
  mail::ExtractResult r = mail::ExtractAttachment(shown.mail_path, a, out, hooks);
  LeaveBusy();
  if (r.status != mail::ExtractStatus::kWritten) {
    Report(r, shown.mail_path);
    return;
  }
  LaunchFile(hwnd, out);
}

}  // namespace vp
