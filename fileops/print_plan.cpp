/*
 * Prepares a printout of a file list as plain data. PrintLines turns file and sub-folder rows into
 * two-column lines using the callbacks in PrintSources, and PlanPrintedPages places those lines,
 * after a title and a header, at device coordinates page by page. ParsePrinterEntry splits the
 * profile's printer entry.
 */
#include "fileops/print_plan.h"

namespace vp {

PrinterEntry ParsePrinterEntry(std::string_view entry) {
  PrinterEntry p;
  size_t first = entry.find(',');
  p.device = std::string(entry.substr(0, first));
  // "dev" alone gives only a device; "dev,drv" gives a device and a driver with an empty port.
  if (first == std::string_view::npos) return p;
  std::string_view rest = entry.substr(first + 1);
  size_t second = rest.find(',');
  p.driver = std::string(rest.substr(0, second));
  if (second != std::string_view::npos) p.port = std::string(rest.substr(second + 1));
  return p;
}

std::string PrintedFileDetail(std::string_view detail_row, std::string_view name) {
  // The search starts after the name, which may hold dashes of its own.
  size_t from = detail_row.starts_with(name) ? name.size() : 0;
  size_t dash = detail_row.find('-', from);
  if (dash == std::string_view::npos || dash + 2 > detail_row.size()) return {};
  size_t start = dash + 2;
  size_t end = detail_row.find(" bytes", start);
  if (end == std::string_view::npos) return {};
  return std::string(detail_row.substr(start, end - start));
}

std::string PrintedFolderDetail(std::string_view recorded_kb) {
  // The recorded size in thousands is shown in bytes by appending three zeros: "12" becomes
  // "12000".
  return "<folder> -            - " + std::string(recorded_kb) + "000";
}

std::vector<PrintLine> PrintLines(const std::vector<TypedRow>& rows, const PrintSources& sources) {
  std::vector<PrintLine> lines;
  lines.reserve(rows.size());
  for (const TypedRow& row : rows) {
    if (row.kind == RowKind::File)
      lines.push_back({row.text, PrintedFileDetail(sources.detail_row(row), row.name)});
    else if (row.kind == RowKind::Folder)
      lines.push_back({row.text, PrintedFolderDetail(sources.recorded_kb(row))});
  }
  return lines;
}

std::vector<PrintedPage> PlanPrintedPages(std::string_view title, const std::vector<PrintLine>& lines, int char_width,
                                          int char_height) {
  // With char_height 40 the step is 60: title at y 350, header at 470, first list line at 590.
  const int second_x = kPrintLeft + 32 * char_width;
  const int step = char_height + kPrintLineGap;
  std::vector<PrintedPage> pages(1);
  int y = kPrintTop;
  pages.back().push_back({kPrintLeft, y, std::string(title)});
  y += 2 * step;
  pages.back().push_back({kPrintLeft, y, "-NAME-"});
  pages.back().push_back({second_x, y, "hr:min:sec - mo/da/yr - size"});
  y += 2 * step;
  int line = kFirstPageStartLine;
  for (const PrintLine& l : lines) {
    // The counter starts at kFirstPageStartLine, so page one ends after 34 lines; later pages
    // restart at kPrintTop with no title or header.
    if (line == kPrintLinesPerPage) {
      pages.emplace_back();
      y = kPrintTop;
      line = 0;
    }
    pages.back().push_back({kPrintLeft, y, l.name});
    pages.back().push_back({second_x, y, l.detail});
    y += step;
    ++line;
  }
  return pages;
}

}  // namespace vp
