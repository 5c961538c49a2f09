/*
 * Window-free decisions of the main window, kept as plain functions so they can be tested. The
 * mode table is indexed by Mode's value, which is also the position of the mode's letter in
 * kModeLetters. ModeAt clamps its index, while ModeOfIndex rejects out-of-range values. The other
 * functions cover font steps and item heights, saved window positions and their cascading, the
 * splitter hit zone, the context buttons, and the numbering of flat-button bitmaps and tips.
 */
#include "app/model/shell_model.h"

#include <cstdio>
#include <cstring>

#include "core/text.h"

namespace vp {
namespace {

constexpr ModeInfo kModes[kModeCount] = {
    {'z', "ZIP/UNZIP", "b_zip", "b_unzip", "*.zip,*.zlk,*.lnk,*.nasa", ContentAction::Show, 135, "ZIP  ",
     "help\\zip.html"},
    {'c', "cmprs/expnd", "b_cmprs", "b_expan", "*.*", ContentAction::Hide, 136, "CMPRS", "help\\compress.html"},
    {'y', "copy/browse", "b_copy1", "b_copy2", "*.*", ContentAction::Hide, 137, "COPY ", "help\\copy.html"},
    {'s', "split/merge", "b_merge", "b_split", "*.*", ContentAction::Unchanged, 138, "SPLIT", "help\\split.html"},
    {'m', "mime/uue", nullptr, "b_mime", "*.mim,*.uue,*.uu,*.txt,*.lnk", ContentAction::Show, 139, "MIME ",
     "help\\mail.html"},
};

constexpr const char* kBitmapNames[] = {
    "b_clear",  "b_newdir", "b_zip",     "b_unzip",  "b_reload", "b_delete", "b_remov", "b_exit",
    "b_cancel", "b_ctls",   "b_cmprs",   "b_expan",  "b_copy1",  "b_copy2",  "b_merge", "b_split",
    "b_mime",   "b_syncu",  "b_syncnow", "b_syncnx", "b_find",   "b_key",    "b_send",  "b_wizard",
    "b_merge2", "b_split2", "b_invert",  "b_sizes",  "b_dates",  "b_print",  "b_desc",  "b_left",
    "b_right",  "b_lock",   "g_ofolder", "g_desk",   "g_mydocs", "g_bigwiz", "g_flash",
};

}  // namespace

const ModeInfo& ModeAt(int index) {
  // Out-of-range indexes are clamped: -3 gives Zip and 9 gives Mime.
  if (index < 0) index = 0;
  if (index >= kModeCount) index = kModeCount - 1;
  return kModes[index];
}

int ModeIndexOf(char letter) {
  const char* p = std::strchr(kModeLetters, letter);
  // strchr also finds the terminating null, so without the letter check '\0' would give 5.
  return letter && p ? int(p - kModeLetters) : -1;
}

std::optional<Mode> ModeOfIndex(int index) {
  if (index < 0 || index >= kModeCount) return std::nullopt;
  return static_cast<Mode>(index);
}

const char* ZipFilterFor(Mode mode, bool full_view) {
  // The compact view shows every zip-side file whatever the mode.
  return full_view ? ModeAt(mode).zip_filter : "*.*";
}

Mode StartMode(int lastmode, int saved_mode, bool full_view, bool had_command_line) {
  if (!full_view || had_command_line) return Mode::Zip;
  // A non-negative lastmode wins over the saved mode, and an out-of-range result falls back to
  // Zip. For example, lastmode -1 with saved mode 3 starts in Split.
  return ModeOfIndex(lastmode < 0 ? saved_mode : lastmode).value_or(Mode::Zip);
}

std::string DefaultModeMessage(Mode mode) {
  char text[128];
  std::snprintf(text, sizeof text, "Default startup mode has been changed to %s.", ModeAt(mode).short_name);
  return text;
}

bool MarksUsed(int id, int code) {
  // Ids 101 and 103 mark the window only on a selection change; any other code of theirs falls
  // through and fails the test below, since both are under 112.
  if ((id == 101 || id == 103) && code == 1) return true;  // LBN_SELCHANGE of the file or content list
  return id > 111 && id != 131 && id != 210;
}

int ItemHeight(int font_size) {
  // Integer division rounds toward zero: 17 gives 19, 21 gives 25, 16 gives 18, and 13 gives 13,
  // which is raised to the minimum of 15.
  int h = font_size + 2 + (font_size - 17) / 2;
  return h < 15 ? 15 : h;
}

int FileColumnWidth(int font_size) {
  // Only size 15 gets the narrow column.
  return font_size == 15 ? 120 : 155;
}

FontChoice ApplyFontCommand(int command, FontChoice current, int default_size) {
  switch (command) {
    case 153:
      // Sizes are not bounded here.
      return {current.size + 2, current.weight};
    case 184:
      return {current.size - 2, current.weight};
    case 185:
      return {default_size, 400};
    case 152:
      // Bold toggles between 600 and 400.
      return {current.size, current.weight == 600 ? 400 : 600};
    default:
      return current;
  }
}

std::optional<Box> ParseWindowPos(std::string_view text) {
  // Returns nullopt when there is no comma, so an empty stored value reads as no position.
  if (text.find(',') == std::string_view::npos) return std::nullopt;
  std::string s(text);
  Box b;
  // Missing numbers stay 0, as the scanning of the stored text gives.
  std::sscanf(s.c_str(), "%d,%d,%d,%d", &b.left, &b.top, &b.right, &b.bottom);
  return b;
}

std::string FormatWindowPos(const Box& b) {
  char text[64];
  std::snprintf(text, sizeof text, "%d,%d,%d,%d", b.left, b.top, b.right, b.bottom);
  return text;
}

int NextWindowVary(int vary) {
  int next = vary + 1;
  // Any result past 4 or below 0 restarts at 0: 4 gives 0, 2 gives 3, and -5 gives 0.
  return next > 4 || next < 0 ? 0 : next;
}

Placement PlaceWindow(const Box& start, int vary, const Box& desktop) {
  Placement p{start, false};
  int offset = 20 * vary;
  // Each cascade step shifts the box 20 pixels right and down, but only when the shifted corner
  // stays on screen at the top left. For example, {100,50,600,450} with vary 2 becomes
  // {140,90,640,490}; against a desktop bottom of 480 it does not fit.
  if (start.left + offset >= 0 && start.top + offset >= 0) {
    p.box = {start.left + offset, start.top + offset, start.right + offset, start.bottom + offset};
  }
  p.fits = p.box.right <= desktop.right && p.box.bottom <= desktop.bottom;
  return p;
}

MinSize MinimumWindowSize(bool full_view) {
  return full_view ? MinSize{434, 337} : MinSize{163, 313};
}

int ScaleByBaseUnit(int value, int base_unit) {
  // Template values assume a base unit of 8: 100 at base unit 10 gives 80. A base unit of 0 or
  // less leaves the value as it is.
  return base_unit > 0 ? value * 8 / base_unit : value;
}

bool InSplitterZone(int x, int y, int content_right, int ziplist_top, int content_bottom) {
  // With content_right 300 the zone runs from x 290 to 310 inclusive.
  return x >= content_right - 10 && x <= content_right + 10 && y >= ziplist_top - 30 && y <= content_bottom + 2;
}

ContextButtons DecideContextButtons(std::string_view first_selected_file, bool zip_selected, bool file_selected,
                                    bool mail_available) {
  // A first selected file ending in "001" takes precedence over the zip and file selection flags.
  if (first_selected_file.size() >= 3 && first_selected_file.substr(first_selected_file.size() - 3) == "001")
    return {"b_merge2", 170, nullptr, "b_wizard", 260};
  if (!zip_selected)
    return file_selected ? ContextButtons{"b_find", 116, nullptr, "b_key", 183}
                         : ContextButtons{"b_find", 116, nullptr, "b_wizard", 260};
  // Button 182 shows the send bitmap only when mail is available.
  return {"b_split2", 169, mail_available ? "b_send" : nullptr, "b_key", 183};
}

bool IsEdgedBitmap(std::string_view name) {
  return !StartsWithNoCase(name, "g_");
}

bool ReleaseSendsCommand(int pressed_command, int released_command, bool released_inside) {
  return released_inside && pressed_command != 0 && pressed_command == released_command;
}

int BitmapNumber(std::string_view name) {
  if (name.empty()) return 0;
  for (size_t i = 0; i < std::size(kBitmapNames); ++i)
    if (EqualsNoCase(kBitmapNames[i], name)) return int(i) + 1;
  return 0;
}

const char* BitmapName(int number) {
  if (number < 1 || number > int(std::size(kBitmapNames))) return nullptr;
  return kBitmapNames[number - 1];
}

int NextTip(int lasttip, const std::function<bool(int)>& exists) {
  // Wraps to tip 1 when the next tip is missing. For example, lasttip 7 with no tip 8 gives 1.
  if (exists(lasttip + 1)) return lasttip + 1;
  return exists(1) ? 1 : 0;
}

}  // namespace vp
