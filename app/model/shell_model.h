#pragma once
// Decisions of the main window that need no window: the mode table, fonts and item heights, saved
// positions and sizing, the splitter zone, the context buttons, the "used" mark and tip rotation.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vp {

// ---- Modes ----------------------------------------------------------------------------------

enum class ContentAction { Show, Hide, Unchanged };

struct ModeInfo {
  char letter;                // position in "zcysm" is the index
  const char* selector_text;  // entry of the mode selector
  const char* bitmap_206;     // nullptr: no bitmap
  const char* bitmap_207;
  const char* zip_filter;  // full-controls view
  ContentAction content;
  int menu_id;
  const char* short_name;  // five characters, for the "default mode" message
  const char* guide_page;  // the user's guide page about the mode, relative to the program folder
};

// The modes of the main window, in the order of the mode selector; the number is the one
// vpwin.ini stores ("mode", "lastmode").
enum class Mode : int {
  Zip = 0,       // zip and unzip
  Compress = 1,  // compress and expand single files
  Copy = 2,      // copy between the two folders
  Split = 3,     // split and merge
  Mime = 4,      // mail attachments
};
inline constexpr int kModeCount = 5;
inline constexpr const char* kModeLetters = "zcysm";
const ModeInfo& ModeAt(int index);  // index clamped to 0-4
inline const ModeInfo& ModeAt(Mode mode) {
  return ModeAt(static_cast<int>(mode));
}
int ModeIndexOf(char letter);  // -1 when unknown
// The mode of a selector row or a stored number; nullopt when out of range.
std::optional<Mode> ModeOfIndex(int index);

// The zip-name filter of the zip list for a mode and view.
const char* ZipFilterFor(Mode mode, bool full_view);

// The mode a window starts in.
Mode StartMode(int lastmode, int saved_mode, bool full_view, bool had_command_line);

// "Default startup mode has been changed to %s."
std::string DefaultModeMessage(Mode mode);

// Whether a command (id, notification code) marks the window as used.
bool MarksUsed(int id, int code);

// ---- Fonts ----------------------------------------------------------------------------------

int ItemHeight(int font_size);
int FileColumnWidth(int font_size);

struct FontChoice {
  int size;
  int weight;
};
// Larger (153), Smaller (184), Default (185), Bold (152).  Other ids leave the choice as it is.
FontChoice ApplyFontCommand(int command, FontChoice current, int default_size);

// ---- Window placement -----------------------------------------------------------------------

struct Box {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool operator==(const Box&) const = default;
};

// "%d,%d,%d,%d"; a value without a comma is no position.
std::optional<Box> ParseWindowPos(std::string_view text);
std::string FormatWindowPos(const Box& box);
int NextWindowVary(int vary);  // +1, wrapping to 0 after 4

struct Placement {
  Box box;
  bool fits = false;  // false: forget the saved positions
};
Placement PlaceWindow(const Box& start, int vary, const Box& desktop);

struct MinSize {
  int width, height;
};
MinSize MinimumWindowSize(bool full_view);

// Template coordinates scaled for a horizontal dialog base unit other than 8.
int ScaleByBaseUnit(int value, int base_unit);

// The splitter's grab zone: around the content list's right edge, from 30 pixels above the zip
// list to 2 pixels below the content list.
bool InSplitterZone(int x, int y, int content_right, int ziplist_top, int content_bottom);

// ---- Context buttons ------------------------------------------------------------------------

struct ContextButtons {
  const char* bitmap_181;
  int command_181;
  const char* bitmap_182;  // nullptr: blank
  const char* bitmap_183;
  int command_183;
};
ContextButtons DecideContextButtons(std::string_view first_selected_file, bool zip_selected, bool file_selected,
                                    bool mail_available);

// ---- Flat buttons ---------------------------------------------------------------------------

inline constexpr int kMaxFlatButtons = 49;
bool IsEdgedBitmap(std::string_view bitmap_name);  // "g_" graphics get no edge
// A release sends the pressed command only over the button it was pressed on.
bool ReleaseSendsCommand(int pressed_command, int released_command, bool released_inside);

// Every bitmap a flat button can show; a button's number for the tests is its index + 1.
int BitmapNumber(std::string_view name);  // 0 when unknown or empty
const char* BitmapName(int number);       // nullptr for 0 or unknown

// ---- Tips -----------------------------------------------------------------------------------

// The tip after `lasttip`; tip 1 when that one does not exist; 0 when not even tip 1 does.
int NextTip(int lasttip, const std::function<bool(int)>& exists);

}  // namespace vp
