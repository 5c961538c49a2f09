// Drawing the entries of the three lists: icon, text without its angle brackets, and the free
// space of drive entries.
#include <windows.h>

#include <algorithm>
#include <array>
#include <map>
#include <string>

#include "app/listing/listing.h"
#include "app/shell/app.h"
#include "app/shell/main_window.h"
#include "app/widgets/flat_buttons.h"
#include "core/listing_rules.h"
#include "core/text.h"
#include "fileops/shortcut_resolver.h"
#include "panes/content_list_win.h"
#include "platform/win32/transparent_image.h"
#include "resources/resource_ids.h"

namespace vp {
namespace {

// Pixels of this colour are drawn see-through.
constexpr COLORREF kIconTransparent = RGB(192, 192, 192);  // the list bitmaps' background

// Flags for each drive, indexed by letter - 'a', kept for the whole run.
struct DriveState {
  bool failed = false;  // free space could not be read: no further attempts this run
  bool skip = false;    // no free-space text until the drive entry is opened
  // A failed read is posted to the dialog at most once per drive.
  bool reported = false;
};
// Row rectangles recorded while drawing, one store per side list; every id other than the file
// list gets the zip list's store.
ListGeometry& GeometryOf(int list_id) {
  static ListGeometry file_list, zip_list;
  return list_id == IDC_FILELIST ? file_list : zip_list;
}

std::array<DriveState, 26>& Drives() {
  static std::array<DriveState, 26> drives;
  return drives;
}
// Free bytes of drive A kept across redraws, -1 while unknown; ForgetDriveState resets it.
int64_t& FloppyFreeCache() {
  static int64_t cached = -1;
  return cached;
}

// Appending "." to the list and to the lower-cased extension makes whole extensions match: ".c"
// finds ".c." in the list, but ".cp" finds no ".cp.". An empty extension never matches.
bool ExtensionIn(std::string_view ext, std::string_view list) {
  if (ext.empty()) return false;
  std::string dotted = ToLowerAscii(ext);
  std::string l(list);
  l += '.';
  return l.find(dotted + ".") != std::string::npos;
}

std::string FolderOfList(int list_id) {
  // Here any id other than the file list maps to the zip side's folder.
  return list_id == IDC_FILELIST ? Main().files.folder : Main().zips.folder;
}

std::string DriveIcon(char letter) {
  // A and B are treated as floppies without asking the system. Drive types not named below get the
  // USB icon.
  if (letter == 'a' || letter == 'b') return "floppy";
  std::string root = std::string(1, letter) + ":\\";
  switch (GetDriveTypeA(root.c_str())) {
    case DRIVE_REMOTE:
      return "remote";
    case DRIVE_CDROM:
      return "cdrom";
    case DRIVE_FIXED:
      return "harddrive";
    default:
      return "USB";
  }
}

// Free bytes for the caller, or -1 when the drive cannot be read.
int64_t FreeBytes(char letter) {
  // Tries the extended call first, which counts the space available to the caller. The fallback
  // multiplies sectors per cluster, bytes per sector and free clusters: 8 × 512 × 1000 = 4,096,000
  // bytes.
  std::string root = std::string(1, char(toupper(letter))) + ":\\";
  ULARGE_INTEGER avail{}, total{}, free{};
  if (GetDiskFreeSpaceExA(root.c_str(), &avail, &total, &free)) return int64_t(avail.QuadPart);
  DWORD spc = 0, bps = 0, fc = 0, tc = 0;
  if (GetDiskFreeSpaceA(root.c_str(), &spc, &bps, &fc, &tc)) return int64_t(spc) * bps * fc;
  return -1;
}

bool OnDrive(const std::string& folder, char letter) {
  // True when the folder starts with that drive letter and a colon. Case is ignored for the
  // folder, but `letter` must already be lower case.
  return folder.size() >= 2 && folder[1] == ':' && tolower(static_cast<unsigned char>(folder[0])) == letter;
}

std::string DriveAnnotation(HWND dialog, int list_id, char letter) {
  DriveState& d = Drives()[size_t(letter - 'a')];
  if (d.failed) return {};
  std::string root = std::string(1, char(toupper(letter))) + ":\\";
  UINT type = GetDriveTypeA(root.c_str());
  bool floppy = letter == 'a' || letter == 'b';
  // Floppies get free-space text only while either side's folder is on them. Other drives get it
  // only in the file list, and only when fixed or removable.
  bool wanted;
  if (floppy)
    wanted = OnDrive(Main().files.folder, letter) || OnDrive(Main().zips.folder, letter);
  else
    wanted = list_id == IDC_FILELIST && (type == DRIVE_FIXED || type == DRIVE_REMOVABLE);
  if (!wanted) return {};
  if (d.skip && (type == DRIVE_FIXED || type == DRIVE_REMOVABLE)) return {};
  // The cache spares re-reading drive A on every redraw.
  int64_t bytes = letter == 'a' && FloppyFreeCache() >= 0 ? FloppyFreeCache() : FreeBytes(letter);
  // A drive that cannot be read is marked failed and not tried again this run. Drives other than
  // removable ones report it once by posting command 901 with the letter.
  if (bytes < 0) {
    d.failed = true;
    if (type != DRIVE_REMOVABLE && !d.reported) {
      d.reported = true;
      PostMessageA(dialog, WM_COMMAND, 901, LPARAM(letter));
    }
    return {};
  }
  if (letter == 'a') FloppyFreeCache() = bytes;
  return DriveFreeText(char(toupper(letter)), uint64_t(bytes));
}

// The resolved target of a shortcut (or of a folder's "target.lnk"), "" when not resolved.
std::string LinkTarget(const std::string& link) {
  // Shortcuts are not resolved while crash_guard_reset is set. Missing paths and folders give "".
  if (App().crash_guard_reset) return {};
  DWORD a = GetFileAttributesA(link.c_str());
  if (a == INVALID_FILE_ATTRIBUTES || (a & FILE_ATTRIBUTE_DIRECTORY)) return {};
  std::string target = link;
  return ResolveShortcut(target, nullptr, true) == 1 ? target : std::string();
}

std::string LinkIcon(const std::string& target) {
  // A target ending in a backslash is a folder; one starting with "\\" gets the network icon.
  if (target.empty() || target.back() != '\\') return "shortcut";
  return target.starts_with("\\\\") ? "netcut" : "foldercut";
}

// Draws the bitmap named `name` at the left of `item`, centred in its height; returns where the
// text starts.
int DrawEntryIcon(HDC dc, const std::string& name, const RECT& item) {
  // Text starts 2 pixels in when the bitmap cannot be found, otherwise 3 pixels after the icon.
  int x = item.left + 2;
  const TransparentImage* icon = NamedTransparentImage(App().instance, name, kIconTransparent);
  if (!icon) return x;
  icon->Draw(dc, x, item.top + (item.bottom - item.top - icon->height()) / 2);
  return x + icon->width() + 3;
}

// A path combo entry: the side's current folder with the open folder, drive roots with the hard
// drive, every other folder with the closed folder.
void DrawPathComboEntry(const DRAWITEMSTRUCT* di) {
  // An itemID of -1 means there is no item to draw.
  if (di->itemID == UINT(-1)) return;
  LRESULT len = SendMessageA(di->hwndItem, CB_GETLBTEXTLEN, di->itemID, 0);
  // Texts of kPathBuffer characters or longer are not drawn.
  if (len < 0 || len >= LRESULT(kPathBuffer)) return;
  std::string path(size_t(len) + 1, '\0');
  SendMessageA(di->hwndItem, CB_GETLBTEXT, di->itemID, LPARAM(path.data()));
  path.resize(size_t(len));
  const std::string& current = di->CtlID == IDC_WORKPATH ? Main().files.folder : Main().zips.folder;
  // Paths of three characters or fewer, such as "C:\", count as drive roots.
  std::string icon = path.size() <= 3 ? "harddrive" : EqualsNoCase(path, current) ? "opnfolder" : "folder";
  HDC dc = di->hDC;
  bool selected = (di->itemState & ODS_SELECTED) != 0;
  FillRect(dc, &di->rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  int x = DrawEntryIcon(dc, icon, di->rcItem);
  RECT r = di->rcItem;
  r.left = x;
  DrawTextA(dc, path.c_str(), -1, &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_PATH_ELLIPSIS);
}

// The offer's content rows belong to the zip shown.
bool OtherZip(const Offer& offer, const MainWindow& w) {
  // The offer's folder holds the zip's full path, so it is compared, ignoring case, with the zip
  // side's folder joined to the shown zip's name.
  return !EqualsNoCase(offer.folder, JoinPath(w.zips.folder, w.content.zip));
}

}  // namespace

// Holds the offer and drop_row callbacks set elsewhere; each one is tested before it is called.
RowMarks& ListRowMarks() {
  static RowMarks marks;
  return marks;
}

std::string OfferIcon(HWND list, int index) {
  const int list_id = GetDlgCtrlID(list);
  static const Offer kNone;
  // With no offer callback set, an empty offer is used and no row is marked.
  const Offer& offer = ListRowMarks().offer ? ListRowMarks().offer() : kNone;
  // Only the list the offer came from marks its rows.
  if (offer.items.empty() || offer.list != list_id) return {};
  const MainWindow& w = Main();
  bool on_offer = false;
  bool folder = false;
  if (list_id == IDC_CONTENTLIST) {
    // Content rows are on offer by their entry path; a folder row when entries below it are.
    const panes::PaneRow* row = panes::RowAt(list, Main().content, index);
    if (!row || OtherZip(offer, w)) return {};
    folder = row->kind == panes::RowKind::EntryFolder;
    if (row->kind == panes::RowKind::Entry) on_offer = IsOnOffer(offer, offer.folder, row->name);
    // A folder row counts once any offered path starts with the folder's name followed by "/".
    for (size_t i = 0; folder && !on_offer && i < offer.items.size(); ++i)
      on_offer = offer.items[i].starts_with(row->name + "/");
  } else {
    const panes::PaneRow* row = SideRowAt(list, index);
    if (!row || (row->kind != panes::RowKind::File && row->kind != panes::RowKind::Folder)) return {};
    folder = row->kind == panes::RowKind::Folder;
    on_offer = IsOnOffer(offer, list_id == IDC_FILELIST ? w.files.folder : w.zips.folder, row->name);
  }
  if (!on_offer) return {};
  bool cut = (offer.effect & kEffectMove) != 0;
  // The name is built from two parts: a file on a move offer gets "docuclip", and a folder on a
  // copy offer gets "foldercopy".
  return std::string(folder ? "folder" : "docu") + (cut ? "clip" : "copy");
}

int DropRowAt(int list_id, POINT pt) {
  // Only the side lists record geometry; any other list gives -1.
  if (list_id != IDC_FILELIST && list_id != IDC_ZIPLIST) return -1;
  return RowAtPoint(GeometryOf(list_id), pt.x, pt.y);
}

void ResetListGeometry(int list_id) {
  if (list_id == IDC_FILELIST || list_id == IDC_ZIPLIST) GeometryOf(list_id).Reset();
}

void ForgetDriveState(char letter) {
  // Letters outside a to z are ignored. Only skip and the drive A cache are reset; a drive marked
  // failed stays failed.
  char l = char(tolower(static_cast<unsigned char>(letter)));
  if (l < 'a' || l > 'z') return;
  Drives()[size_t(l - 'a')].skip = false;
  if (l == 'a') FloppyFreeCache() = -1;
}

std::string EntryIconName(const panes::PaneRow& row, bool content_list) {
  switch (row.kind) {
    case panes::RowKind::Parent:
      // The content list's top row names the folder it leads out of.
      return content_list ? "folder" : "upfolder";
    case panes::RowKind::Special:
      return EqualsNoCase(row.name, Specials().documents) ? "docfolder" : "desktop";
    case panes::RowKind::Drive:
      // A drive row with an empty name falls back to 'c'.
      return DriveIcon(char(tolower(static_cast<unsigned char>(row.name.empty() ? 'c' : row.name[0]))));
    case panes::RowKind::Folder:
      // These names are compared exactly, with case.
      if (row.name == "My Documents") return "docfolder";
      if (row.name == "Desktop" || row.name == "All Users") return "desktop";
      if (row.name == "recycled") return "trash";
      return "folder";
    case panes::RowKind::EntryFolder:
      return "folder";
    case panes::RowKind::File:
    case panes::RowKind::Entry:
      break;
  }
  // Files and entries take their icon from their text's extension.
  return FileIconName(row.text);
}

std::string FileIconName(std::string_view entry) {
  // The extension starts at the last dot, so "a.tar.gz" gives ".gz". A name with no dot reaches
  // "document" unless IsZipName accepts it.
  size_t dot = entry.find_last_of('.');
  std::string_view ext = dot == std::string_view::npos ? std::string_view() : entry.substr(dot);
  if (EqualsNoCase(ext, ".exe")) return "program";
  if (IsZipName(entry)) return "zfile";
  if (EqualsNoCase(ext, ".zlk")) return "b_lock";
  if (EqualsNoCase(ext, ".lnk")) return "shortcut";
  if (ExtensionIn(ext, ".doc.txt.xls.wpd.h.c.cpp.pdf.hlp.ini.dat.log")) return "docutext";
  if (ExtensionIn(ext, ".shtml.html.cgi.lib.js.eml.mim.uue")) return "docuweb";
  if (ExtensionIn(ext, ".bmp.ico.jpg.jpeg.gif.tif.pcx.png.tga")) return "docuimage";
  if (ExtensionIn(ext, ".avi.wmv.mov.mpg")) return "docuvideo";
  if (ExtensionIn(ext, ".dll.db.toc.mbx.gid.cnt.bat.dos.com.bin.sys.cfg.386.htt.cur")) return "docugears";
  if (ExtensionIn(ext, ".wav.mp3.au")) return "docusound";
  return "document";
}

void DrawListEntry(const DRAWITEMSTRUCT* di) {
  if (di->CtlType == ODT_COMBOBOX) {
    DrawPathComboEntry(di);
    return;
  }
  if (di->CtlType != ODT_LISTBOX || di->itemID == UINT(-1)) return;
  int list_id = int(di->CtlID);
  // Every list's row is its pane's row: the lists keep only the count.
  const panes::PaneRow* row = PaneRowAt(di->hwndItem, int(di->itemID));
  if (!row) return;
  const std::string& entry = row->text;
  HDC dc = di->hDC;
  FillRect(dc, &di->rcItem, GetSysColorBrush(COLOR_WINDOW));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));

  // The side lists record each drawn row's rectangle so DropRowAt can later map a point to a row.
  if (list_id != IDC_CONTENTLIST)
    GeometryOf(list_id).Record(int(di->itemID), di->rcItem.left, di->rcItem.top, di->rcItem.right - di->rcItem.left,
                               di->rcItem.bottom - di->rcItem.top);
  std::string icon = EntryIconName(*row, list_id == IDC_CONTENTLIST);
  // Rows that are no file or entry show their text without its brackets.
  const bool bracketed = row->kind != panes::RowKind::File && row->kind != panes::RowKind::Entry;
  std::string text = entry;
  // For example, "<Windows>" is drawn as "Windows".
  if (bracketed && entry.size() >= 2 && entry.front() == '<' && entry.back() == '>')
    text = entry.substr(1, entry.size() - 2);
  if (list_id != IDC_CONTENTLIST) {
    std::string folder = FolderOfList(list_id);
    if (row->kind == panes::RowKind::Drive && !row->name.empty()) {
      text +=
          DriveAnnotation(GetParent(di->hwndItem), list_id, char(tolower(static_cast<unsigned char>(row->name[0]))));
    } else if (icon == "shortcut") {
      std::string target = LinkTarget(JoinPath(folder, row->name));
      icon = LinkIcon(target);
      if (!target.empty()) text += "   " + target;
    } else if (row->kind == panes::RowKind::Folder && icon == "folder") {
      // A folder holding "target.lnk" is drawn as a shortcut to that link's target.
      std::string target = LinkTarget(JoinPath(JoinPath(folder, row->name), "target.lnk"));
      if (!target.empty()) {
        icon = LinkIcon(target);
        text += "   " + target;
      }
    }
  }
  // An offer mark replaces whatever icon was chosen above.
  if (std::string mark = OfferIcon(di->hwndItem, int(di->itemID)); !mark.empty()) icon = mark;
  int x = DrawEntryIcon(dc, icon, di->rcItem);
  RECT r = di->rcItem;
  r.left = x;
  if (list_id == IDC_FILELIST && FolderSizeMode() != SizeView::Off) {
    // The size (or date) column at the right; a column too narrow for it is widened once.
    std::string value = FolderSizeText(int(di->itemID), *row, Main().files.folder);
    SIZE name_extent{}, value_extent{};
    GetTextExtentPoint32A(dc, text.c_str(), int(text.size()), &name_extent);
    GetTextExtentPoint32A(dc, value.c_str(), int(value.size()), &value_extent);
    // Needed width is the icon offset plus the name, the value and a 10-pixel margin.
    int needed = x - di->rcItem.left + name_extent.cx + value_extent.cx + 10;
    if (needed > di->rcItem.right - di->rcItem.left) WidenFileColumn(di->hwndItem, needed);
    RECT v = di->rcItem;
    v.right -= 5;
    DrawTextA(dc, value.c_str(), -1, &v, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_RIGHT);
    // The name is clipped 4 pixels left of the value text.
    r.right = v.right - value_extent.cx - 4;
  }
  DrawTextA(dc, text.c_str(), -1, &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  if (di->itemState & ODS_SELECTED) {
    // The selection is a grey frame around the text, leaving the icon as it is.
    HPEN grey = CreatePen(PS_SOLID, 1, RGB(128, 128, 128));
    HGDIOBJ old_pen = SelectObject(dc, grey);
    HGDIOBJ old_brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    SIZE extent{};
    GetTextExtentPoint32A(dc, text.c_str(), int(text.size()), &extent);
    // The frame ends 2 pixels past the text but stays inside the row.
    int right = std::min<int>(int(di->rcItem.right) - 1, x + extent.cx + 2);
    Rectangle(dc, x - 2, di->rcItem.top, right, di->rcItem.bottom);
    // The bottom edge is redrawn black over the grey frame.
    SelectObject(dc, GetStockObject(BLACK_PEN));
    MoveToEx(dc, x - 2, di->rcItem.bottom - 1, nullptr);
    LineTo(dc, right, di->rcItem.bottom - 1);
    SelectObject(dc, old_brush);
    SelectObject(dc, old_pen);
    DeleteObject(grey);
  }
  if (list_id != IDC_CONTENTLIST && ListRowMarks().drop_row && ListRowMarks().drop_row(list_id) == int(di->itemID)) {
    // The row a drag rests on: a grey frame.
    HPEN grey = CreatePen(PS_SOLID, 1, RGB(128, 128, 128));
    HGDIOBJ old_pen = SelectObject(dc, grey);
    HGDIOBJ old_brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, di->rcItem.left, di->rcItem.top, di->rcItem.right, di->rcItem.bottom);
    SelectObject(dc, old_brush);
    SelectObject(dc, old_pen);
    DeleteObject(grey);
  }
  // The focus frame is drawn last, over everything else in the row.
  if (di->itemState & ODS_FOCUS) DrawFocusRect(dc, &di->rcItem);
}

}  // namespace vp
