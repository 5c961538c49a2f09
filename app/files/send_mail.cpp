// "Send as mail...": the selected zip goes to the system's mail client as an attachment through
// Simple MAPI, which opens the client's compose window.  The library is loaded for the command
// only, so a mail client installed while the program runs is found.
#include <windows.h>

#include <string>

#include "app/files/files.h"
#include "app/jobs/jobs_internal.h"
#include "app/listing/listing.h"
#include "app/shell/main_window.h"
#include "core/messages.h"
#include "core/text.h"
#include "resources/resource_ids.h"

namespace vp {
namespace {

using SendDocumentsFn = ULONG(WINAPI*)(ULONG_PTR ui_param, LPSTR delimiters, LPSTR paths, LPSTR names, ULONG reserved);

constexpr const char* kNoMessaging = "Unable to load Windows messaging services.";

class Library {
 public:
  explicit Library(const char* name) : module_(LoadLibraryA(name)) {}
  ~Library() {
    if (module_) FreeLibrary(module_);
  }
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
  HMODULE get() const { return module_; }

 private:
  HMODULE module_;
};

}  // namespace

void OnSendMail(HWND hwnd, int, int) {
  Library mapi("MAPI32.DLL");
  if (!mapi.get()) {
    ShowMessage(kNoMessaging, "MAPI32.DLL", kMsgIconStop);
    return;
  }
  MainWindow& w = Main();
  std::string name = SelectedZipRow(hwnd);
  if (name.find('\\') != std::string::npos) {
    // A name with a path: its own folder becomes the zip folder.
    SplitResult parts = SplitPath(JoinPath(w.zips.folder, name));
    name = parts.name;
    SetZipFolder(parts.folder);
    jobs::SelectRows(hwnd, IDC_ZIPLIST, {name});
  }
  auto send = reinterpret_cast<SendDocumentsFn>(GetProcAddress(mapi.get(), "MAPISendDocuments"));
  if (!send) {
    ShowMessage(kNoMessaging, "MAPISendDocuments", kMsgIconStop);
    return;
  }
  std::string path = JoinPath(w.zips.folder, name);
  if (name.empty() && (path.empty() || path.back() != '\\')) path += '\\';
  // The list of paths is split at the delimiter: a ';' in a file name would cut the zip's path in
  // two, so such a name goes with a delimiter no file name can hold.
  char delimiter[] = ";";
  if (path.find(';') != std::string::npos) delimiter[0] = '|';
  ULONG code = send(ULONG_PTR(hwnd), delimiter, path.data(), name.data(), 0);
  if (code != 0)
    ShowMessage(
        "If your mail program did not run, then run it manually and make sure it is set as the default mail handler, "
        "and try your operation again.",
        "Mail return code: " + std::to_string(int(code)));
}

}  // namespace vp
