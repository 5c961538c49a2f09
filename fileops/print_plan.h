#pragma once
// Printing the file list: the texts of its lines and where each goes on which page.  The Windows
// side only draws the plan on a printer's device context.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/typed_row.h"

namespace vp {

// The printer named by the profile's "device" entry: "device name,driver,port".
struct PrinterEntry {
  std::string device;
  std::string driver;
  std::string port;
};
// Splits at the first ',' (device name) and the next one (driver); the rest is the port.
PrinterEntry ParsePrinterEntry(std::string_view entry);

// One printed line: the name column and the second column.
struct PrintLine {
  std::string name;
  std::string detail;
};

// The second column of a file: time, date and size of its detail row ("name - HH:MM:SS -
// MM/DD/YYYY - N bytes"), that is the text from the second character after the first '-' that
// follows the name, up to " bytes".  "" when the detail row has no such part (the file could not
// be read).
std::string PrintedFileDetail(std::string_view detail_row, std::string_view name);
// The second column of a sub-folder, with its recorded size in thousands of bytes ("" when none
// was recorded).
std::string PrintedFolderDetail(std::string_view recorded_kb);

struct PrintSources {
  std::function<std::string(const TypedRow&)> detail_row;   // a file's detail row
  std::function<std::string(const TypedRow&)> recorded_kb;  // a sub-folder's recorded size
};
// The printed lines of a file list's rows, in list order: files and sub-folders; the parent row,
// drives and special folders are left out.
std::vector<PrintLine> PrintLines(const std::vector<TypedRow>& rows, const PrintSources& sources);

// A text at its place on the page, in the printer's device units (x, y of its top left).
struct PlacedText {
  int x = 0;
  int y = 0;
  std::string text;
  bool operator==(const PlacedText&) const = default;
};
using PrintedPage = std::vector<PlacedText>;

inline constexpr int kPrintLeft = 320;
inline constexpr int kPrintTop = 350;
inline constexpr int kPrintLineGap = 20;
inline constexpr int kPrintLinesPerPage = 39;
// The title and the header with a blank line after each take the first four lines of page one,
// and the count of page one starts at five: it holds 34 lines of the list, the later pages 39.
inline constexpr int kFirstPageStartLine = 5;

// The pages of the list: the title (the folder) and the header on the first page, then the lines,
// 39 to a page.  `char_width` and `char_height` are the size of "O" in the printer's font; the
// second column starts 32 of those widths after the first.  A new page begins only for a line
// that needs one, so a list that fills its last page exactly ends without a blank page.
std::vector<PrintedPage> PlanPrintedPages(std::string_view title, const std::vector<PrintLine>& lines, int char_width,
                                          int char_height);

}  // namespace vp
