// Files started with the programs of their types, the "Run with" and "New" submenus, double-click
// opening and the redirect page of web addresses.
#include "app/launch/launcher.h"

#include <shellapi.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/listing/listing.h"
#include "app/listing/zip_content.h"
#include "app/shell/app.h"
#include "app/shell/main_window.h"
#include "app/widgets/gen_dialog.h"
#include "core/messages.h"
#include "core/text.h"
#include "fileops/launch_rules.h"
#include "fileops/shortcut_resolver.h"
#include "panes/content_list_win.h"
#include "platform/win32/files.h"
#include "resources/resource_ids.h"
#include "store/settings.h"

namespace vp {

// Returns one function object kept for the whole run. It stays empty until something assigns it,
// and callers test it before calling, so an unassigned viewer makes "Run with" on a content entry
// do nothing.
std::function<void(HWND, const std::string&, const std::string&)>& EntryViewer() {
  static std::function<void(HWND, const std::string&, const std::string&)> viewer;
  return viewer;
}

namespace {

// The "Run with" entries of the popup shown last: entry i is menu item base + i.
struct RunWithTable {
  // Command templates in menu order: index i answers menu id base + i, so a lookup subtracts base
  // from the chosen id.
  std::vector<std::string> commands;
  int base = IDM_RUNWITH_FIRST;
};
// One table shared by BuildRunWithMenu, which refills it each time a popup is built, and
// TemplateOf, which reads it when an item of that popup is chosen.
RunWithTable& Table() {
  static RunWithTable table;
  return table;
}

// Reads the unnamed value of a subkey into a zero-filled buffer of `size` bytes. Any failure or a
// length of zero gives "". The text is taken up to its first zero, so the terminator counted in
// len is not part of the result.
std::string RegDefault(HKEY root, const std::string& key, size_t size) {
  std::vector<char> buf(size, '\0');
  LONG len = LONG(size);
  if (RegQueryValueA(root, key.c_str(), buf.data(), &len) != ERROR_SUCCESS || len <= 0) return {};
  return std::string(buf.data());
}

// Reads ProgramFilesDir from the machine's CurrentVersion key. It gives nullopt when the key
// cannot be opened, the query fails or the value is not plain REG_SZ. The key is closed before the
// result is checked.
std::optional<std::string> ProgramFilesFolder() {
  HKEY key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", 0, KEY_READ, &key) !=
      ERROR_SUCCESS)
    return std::nullopt;
  char buf[MAX_PATH] = "";
  DWORD size = sizeof buf, type = 0;
  LONG rc = RegQueryValueExA(key, "ProgramFilesDir", nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS || type != REG_SZ) return std::nullopt;
  return std::string(buf);
}

// Wraps the text in double quotes as it stands, with no escaping: C:\a b.txt becomes "C:\a b.txt".
std::string Quoted(const std::string& text) {
  std::string q;
  q.reserve(text.size() + 2);
  q += '"';
  q += text;
  q += '"';
  return q;
}

// Writes one key of a fixed section of the profile settings. LaunchFile blanks all six keys first,
// so each launch leaves only its own values.
void Record(const char* key, const std::string& value) {
  WriteProfileStringA("ShellFix", key, value.c_str());
}

// The process's current directory. It is "" when the call fails (returns 0) or when the path needs
// a buffer larger than MAX_PATH; in that case the returned count is not below the buffer size.
std::string CurrentFolder() {
  char buf[MAX_PATH] = "";
  DWORD n = GetCurrentDirectoryA(sizeof buf, buf);
  return std::string(buf, n < sizeof buf ? n : 0);
}

// Opens the system's Open With dialog through rundll32 and shell32's OpenAs_RunDLL. The path is
// quoted unless it already starts with a quote. ShellExecute results of 32 or less mean failure.
void OpenWith(HWND hwnd, const std::string& path) {
  const std::string windows = WindowsFolder();
  const std::string program = windows + "\\system32\\rundll32.exe";
  std::string parameters = windows + "\\system32\\shell32.dll,OpenAs_RunDLL ";
  parameters += !path.empty() && path.front() == '"' ? path : Quoted(path);
  if (reinterpret_cast<INT_PTR>(ShellExecuteA(hwnd, "open", program.c_str(), parameters.c_str(), nullptr,
                                              SW_SHOWNORMAL)) <= 32)
    ShowMessage("Sorry, attempt to run OpenWith... failed.", "Last Straw:", kMsgIconExclamation);
}

// The list a command of the popups acts on.
int ContextList() {
  // Prefers the list whose popup is open; 0 means none, and then the list clicked last is used.
  int list = PopupContext();
  return list ? list : LastClickedList();
}

// The folder of a side list.
const std::string& FolderOfList(int list_id) {
  // Every id other than the zip list maps to the file list's folder.
  return list_id == IDC_ZIPLIST ? Main().zips.folder : Main().files.folder;
}

// The template of a "Run with" or special item; nullopt after the out-of-range message.
std::optional<std::string> TemplateOf(int id) {
  // Three fixed items have their own templates, with hex.exe and desc.exe taken from the program's
  // folder. Every other id is looked up in the "Run with" table filled when the popup was built.
  const std::string& folder = App().program_folder;
  switch (id) {
    case IDM_VIEWTEXT:
      return std::string("notepad.exe \"%1\"");
    case IDM_VIEWBINARY:
      return Quoted(JoinPath(folder, "hex.exe")) + " \"%1\"";
    case IDM_ANNOTATE:
      return Quoted(JoinPath(folder, "desc.exe")) + " \"%1\"";
    default:
      break;
  }
  const RunWithTable& t = Table();
  // For example, base 300 and id 302 give index 2, the third command appended. An id below base or
  // past the table's end gets the message instead.
  const int index = id - t.base;
  if (index < 0 || index >= int(t.commands.size())) {
    ShowMessage("Requested menu item number out of range.", "Run App Error", kMsgIconExclamation);
    return std::nullopt;
  }
  return t.commands[size_t(index)];
}

void RunWithCommand(HWND hwnd, int id) {
  std::optional<std::string> command = TemplateOf(id);
  if (!command) return;
  const int list_id = ContextList();
  // On the content list only the first selected Entry row is passed to the viewer, and folder rows
  // are passed over. With no Entry row selected the "No file selected" message shows.
  if (list_id == IDC_CONTENTLIST) {
    // An entry is extracted to a temporary copy first and started when the copy is there.
    std::vector<const panes::PaneRow*> rows = panes::SelectedRows(GetDlgItem(hwnd, IDC_CONTENTLIST), Main().content);
    for (const panes::PaneRow* row : rows) {
      if (row->kind != panes::RowKind::Entry) continue;
      if (EntryViewer()) EntryViewer()(hwnd, row->name, *command);
      return;
    }
    ShowMessage("No file selected.", "Error", kMsgIconExclamation);
    return;
  }
  // Popups of any other control do nothing here.
  if (list_id != IDC_FILELIST && list_id != IDC_ZIPLIST) return;
  std::vector<const panes::PaneRow*> rows = SelectedSideRows(hwnd, list_id);
  // Exactly one selected row is needed. With none or several, the message shows and index -1
  // clears the selection of every item.
  if (rows.size() != 1) {
    ShowMessage("Cannot VIEW more than one selected item.", "Error", kMsgIconExclamation);
    SendDlgItemMessageA(hwnd, list_id, LB_SETSEL, FALSE, -1);
    return;
  }
  const panes::PaneRow& row = *rows.front();
  // The row's name is joined to its side's folder and started with the chosen template, not with
  // its type's default program.
  LaunchFile(hwnd, JoinPath(FolderOfList(list_id), row.name), *command);
}

bool ValidNewName(const std::string& name) {
  // Rejects empty names, any of the nine characters a file name cannot hold, and the two dot
  // names.
  return !name.empty() && name.find_first_of("\\/:*?\"<>|") == std::string::npos && name != "." && name != "..";
}

void NewFileCommand(HWND hwnd, int id) {
  const std::string key = std::to_string(id);
  // The id, as text, is the key in two sections of vpwin.ini. One section holds the template file
  // to copy (or a "*." pattern); the other holds the type name used in the suggested file name.
  const std::string tmpl = ProfileText("vpwin.ini", "ShellNew-Files", key);
  const std::string type = ProfileText("vpwin.ini", "ShellNew-Types", key);
  // Without a template entry the command does nothing.
  if (tmpl.empty()) return;
  // The new file goes to the zip side only when the zip list's popup was the context; every other
  // case uses the file list.
  const int list_id = ContextList() == IDC_ZIPLIST ? IDC_ZIPLIST : IDC_FILELIST;
  const std::string& folder = FolderOfList(list_id);
  // The suggested name takes the template's extension: template C:\t\blank.doc with type Document
  // suggests "New Document.doc".
  size_t dot = tmpl.rfind('.');
  const std::string ext = dot == std::string::npos ? std::string() : tmpl.substr(dot);
  std::string name = "New " + type + ext;
  // Keeps asking until the name is both valid and free. Cancelling the box (any result but 1) ends
  // the command with nothing created.
  for (;;) {
    if (InputBox(App().instance, hwnd, "File Rename", "Enter name for new file:", name) != 1) return;
    if (!ValidNewName(name)) {
      ShowMessage("A file name cannot hold any of \\ / : * ? \" < > |", name, kMsgIconExclamation);
      continue;
    }
    // A name is free when its path has no attributes, that is, nothing of that name exists yet.
    if (GetFileAttributesA(JoinPath(folder, name).c_str()) == INVALID_FILE_ATTRIBUTES) break;
    ShowMessage("A file by that name already exists.  Please choose another name.", name, kMsgIconExclamation);
  }
  const std::string target = JoinPath(folder, name);
  bool made = false;
  // A template starting with "*." makes an empty file; any other template file is copied. Both
  // calls fail rather than overwrite if the name appeared after the check (CREATE_NEW, and TRUE
  // for fail-if-exists).
  if (tmpl.rfind("*.", 0) == 0) {
    HANDLE h = CreateFileA(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    made = h != INVALID_HANDLE_VALUE;
    if (made) CloseHandle(h);
  } else {
    made = CopyFileA(tmpl.c_str(), target.c_str(), TRUE) != 0;
  }
  if (!made) {
    ShowMessage("Unable to create the new file.", target, kMsgIconStop);
    return;
  }
  // The side is listed again so its rows include the new file before they are searched.
  if (list_id == IDC_ZIPLIST)
    ListZipSide();
  else
    ListWorkingSide();
  // The new file is shown selected.
  const std::vector<panes::PaneRow>& rows = SidePane(list_id).rows;
  // Matches File rows by name without regard to case. Row index i is also the list box item index.
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].kind == panes::RowKind::File && EqualsNoCase(rows[i].name, name))
      SendDlgItemMessageA(hwnd, list_id, LB_SETSEL, TRUE, LPARAM(i));
}

void MenuToolCommand(HWND hwnd) {
  char folder[MAX_PATH] = "";
  // The tool's folder comes from the profile settings. An empty value means the tool is not
  // installed, and the user is offered its download page instead.
  GetProfileStringA("Warden", "mydir", "", folder, sizeof folder);
  if (!*folder) {
    if (ShowMessage("MenuWarden, the separate tool that adds and removes right-click menu items and manages file "
                    "associations, is not installed.\n\nDo you want to open its download page?",
                    "Optional Feature:", kMsgOkCancel | kMsgIconInformation) == kAnswerOk)
      OpenWebPage(hwnd, kMenuToolPage);
    return;
  }
  std::string item;
  std::vector<const panes::PaneRow*> entries =
      panes::SelectedRows(GetDlgItem(hwnd, IDC_CONTENTLIST), Main().content);
  // The argument is the first selected content entry's name, or else the first selected file of
  // the file list joined to its folder. With neither, the tool starts with no argument.
  if (!entries.empty()) {
    item = entries.front()->name;
  } else {
    std::vector<const panes::PaneRow*> files = SelectedSideRows(hwnd, IDC_FILELIST);
    if (!files.empty()) item = JoinPath(Main().files.folder, files.front()->name);
  }
  const std::string quoted = item.empty() ? std::string() : Quoted(item);
  ShellExecuteA(hwnd, "open", JoinPath(folder, "warden.exe").c_str(), quoted.c_str(), folder, SW_SHOWNORMAL);
}

}  // namespace

void LaunchFile(HWND hwnd, const std::string& path, const std::string& command_template) {
  // Clears the six recorded keys so no value from an earlier launch remains.
  for (const char* key : {"appid", "appkey", "appfound", "cmdline", "parms", "extension"}) Record(key, "");
  std::string command = command_template;
  std::string extension;
  // An empty template means the file's type decides. The extension's default value names a class,
  // and the shell\open\command of that class (or of the extension itself when there is no class)
  // gives the template.
  if (command.empty()) {
    extension = LaunchExtension(path);
    std::string class_name;
    if (!extension.empty()) {
      Record("extension", extension);
      class_name = RegDefault(HKEY_CLASSES_ROOT, extension, 2000);
      const std::string class_key = class_name.empty() ? extension : class_name;
      Record("appid", class_name);
      Record("appkey", class_key);
      command = RegDefault(HKEY_CLASSES_ROOT, class_key + "\\shell\\open\\command", 1024);
    }
    // When there is no extension or no open command, the user may pick a program through Open
    // With.
    if (command.empty()) {
      if (ShowMessage(NoAssociationText(path, class_name), "File Association Error",
                      kMsgOkCancel | kMsgIconExclamation) == kAnswerOk)
        OpenWith(hwnd, path);
      return;
    }
  }
  Record("appfound", command);
  // The template's placeholders are filled from the path, the Windows folder and the program-files
  // folder. The result is split into a program and its parameters for ShellExecute.
  const LaunchCommand split = SplitCommand(ExpandTemplate(command, path, WindowsFolder(), ProgramFilesFolder()));
  Record("cmdline", split.program);
  Record("parms", split.parameters);
  // The program starts in the process's current directory, not in the file's folder.
  const std::string folder = CurrentFolder();
  if (reinterpret_cast<INT_PTR>(ShellExecuteA(hwnd, "open", split.program.c_str(), split.parameters.c_str(),
                                              folder.c_str(), SW_SHOWNORMAL)) > 32)
    return;
  // On failure the message shows the extension, program, parameters and folder, and OK falls back
  // to Open With.
  if (ShowMessage(LaunchErrorText(extension, split.program, split.parameters, folder), "Application Launch Error:",
                  kMsgOkCancel | kMsgIconExclamation) == kAnswerOk)
    OpenWith(hwnd, path);
}

void BuildRunWithMenu(HMENU menu, const std::string& name, bool folder, int base) {
  RunWithTable& t = Table();
  // Removes every id in the range this build uses, from base to base + kRunWithMax - 1, whatever
  // the last popup added there.
  for (int id = base; id < base + kRunWithMax; ++id) DeleteMenu(menu, UINT(id), MF_BYCOMMAND);
  t.commands.clear();
  t.base = base;
  // A folder first gets the Explore item at base. It is kept only when the type has no shell key.
  if (folder) {
    t.commands.push_back("explorer.exe \"%1\"");
    AppendMenuA(menu, MF_STRING, UINT_PTR(base), "Explore folder...");
  }
  const std::string extension = LaunchExtension(name);
  // An empty extension, or one of 8 or more characters counting its dot, stops here and leaves at
  // most the Explore item.
  if (extension.empty() || extension.size() >= 8) return;
  std::string class_key = RegDefault(HKEY_CLASSES_ROOT, extension, 2000);
  if (class_key.empty()) class_key = extension;
  HKEY shell;
  if (RegOpenKeyA(HKEY_CLASSES_ROOT, (class_key + "\\shell").c_str(), &shell) != ERROR_SUCCESS) return;
  // Once the type has a shell key, its verbs replace the Explore item. The table is emptied so
  // that indexes start at 0 again.
  t.commands.clear();
  if (folder) DeleteMenu(menu, UINT(base), MF_BYCOMMAND);
  char verb[256];
  // Enumerates subkeys until the registry has no more or kRunWithMax commands are stored. Skipped
  // verbs take no id, so ids stay contiguous: kept verbs "open" and "print" get base and base + 1.
  // A command that cannot be read is stored as "".
  for (DWORD i = 0; int(t.commands.size()) < kRunWithMax && RegEnumKeyA(shell, i, verb, sizeof verb) == ERROR_SUCCESS; ++i) {
    if (SkippedVerb(verb)) continue;
    t.commands.push_back(RegDefault(shell, std::string(verb) + "\\command", 512));
    AppendMenuA(menu, MF_STRING, UINT_PTR(base + int(t.commands.size()) - 1), verb);
  }
  RegCloseKey(shell);
}

int OpenWebPage(HWND hwnd, const std::string& address) {
  // Only addresses that WebAddressAllowed accepts are opened; any other address is shown to the
  // user and 0 is returned.
  if (!WebAddressAllowed(address)) {
    ShowMessage("Only web addresses (http, https or ftp) are opened; this one is not:\n\n" + address, "Velopak",
                kMsgIconExclamation);
    return 0;
  }
  // The address is written into a local redirect page in the temp folder, and that page is opened
  // with whatever program is registered for it. Each call overwrites the same file.
  const std::string page = JoinPath(App().temp_folder, "~redirect.htm");
  {
    // The inner scope closes the stream, so the page is on disk before it is opened.
    std::ofstream out(page, std::ios::binary | std::ios::trunc);
    if (!out || !(out << RedirectPage(address))) {
      ShowMessage("Unable to create temporary file", "Velopak", kMsgIconInformation);
      return 0;
    }
  }
  // A result below 33 means ShellExecute failed.
  if (reinterpret_cast<INT_PTR>(ShellExecuteA(hwnd, "open", page.c_str(), nullptr, nullptr, SW_SHOWNORMAL)) < 33) {
    ShowMessage("Your web browser is not registered.  Please open above URL manually.", address, kMsgIconInformation);
    return 0;
  }
  return 1;
}

void OpenListFile(HWND hwnd, int list_id) {
  HWND list = GetDlgItem(hwnd, list_id);
  // The caret row is the one opened, not the selection; only File rows act.
  const int caret = int(SendMessageA(list, LB_GETCARETINDEX, 0, 0));
  const size_t at = size_t(caret);
  const std::vector<panes::PaneRow>& rows = SidePane(list_id).rows;
  if (caret < 0 || at >= rows.size() || rows[at].kind != panes::RowKind::File) return;
  const std::string& name = rows[at].name;
  std::string path = JoinPath(FolderOfList(list_id), name);
  // A shortcut whose resolved target ends in a backslash is a folder, so the side moves there
  // instead of running it. Shortcuts are not resolved while crash_guard_reset is set.
  if (EndsWithNoCase(name, ".lnk") && !App().crash_guard_reset) {
    std::string target = path;
    if (ResolveShortcut(target, nullptr, true) == 1 && !target.empty() && target.back() == '\\') {
      // The trailing backslash is dropped except for a drive root: "D:\" (3 characters) stays as
      // it is, and "D:\Work\" becomes "D:\Work".
      if (target.size() > 3) target.pop_back();
      if (list_id == IDC_ZIPLIST)
        SetZipFolder(target);
      else
        SetWorkingFolder(target);
      return;
    }
  }
  INT_PTR result;
  // Any other name containing .lnk is handed to explorer after a notice. Every other file opens by
  // its type in its own side's folder.
  if (ContainsNoCase(name, ".lnk")) {
    ShowMessage("Using Explorer to resolve above link.  Select 'Run from current location.'", path, kMsgIconInformation);
    const std::string quoted = Quoted(path);
    result = reinterpret_cast<INT_PTR>(ShellExecuteA(hwnd, "open", "explorer.exe", quoted.c_str(), nullptr, SW_SHOWNORMAL));
  } else {
    result = reinterpret_cast<INT_PTR>(
        ShellExecuteA(hwnd, "open", path.c_str(), nullptr, FolderOfList(list_id).c_str(), SW_SHOWNORMAL));
  }
  if (result > 32) return;
  // On failure the user may open the file in Notepad instead.
  if (ShowMessage("Unable to run above file.  Use Center Buttons if you're trying to run ZIP/UNZIP.  Do you want to "
                  "view file with Notepad?",
                  name, kMsgYesNo | kMsgIconQuestion) == kAnswerYes) {
    const std::string command = "notepad.exe " + Quoted(path);
    WinExec(command.c_str(), SW_SHOWNORMAL);
  }
}

// Dispatches by id. Ids that are neither named commands nor in the New range go to RunWithCommand,
// which reports ids outside its table.
void OnLaunchCommand(HWND hwnd, int id, int) {
  if (id == IDM_RUNWITH_OPTIONS) {
    MenuToolCommand(hwnd);
  } else if (id == IDM_EXPLORE) {
    const std::string& folder = FolderOfList(ContextList() == IDC_ZIPLIST ? IDC_ZIPLIST : IDC_FILELIST);
    const std::string quoted = Quoted(folder);
    ShellExecuteA(hwnd, "open", "explorer.exe", quoted.c_str(), folder.c_str(), SW_SHOWNORMAL);
  } else if (id == IDM_CHECKVERSION) {
    // The product version is passed as a query parameter.
    OpenWebPage(hwnd, std::string(kUpdatePage) + "?ver=" + kProductVersion);
  } else if (id >= IDM_NEWDOC_FIRST && id <= IDM_NEWDOC_LAST) {
    NewFileCommand(hwnd, id);
  } else {
    RunWithCommand(hwnd, id);
  }
}

}  // namespace vp
