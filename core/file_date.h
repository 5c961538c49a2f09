#pragma once
// The date text of the file-date commands ("HH:MM:SS - MM/DD/YYYY"): cutting it from a file's
// description line, reading it back, and carrying a local time over to UTC.
#include <optional>
#include <string>
#include <string_view>

namespace vp {

struct DateFields {
  int year = 1980, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  bool operator==(const DateFields&) const = default;
};

// The time, " - ", the date and one blank out of "name - HH:MM:SS - MM/DD/YYYY - N bytes": from two
// characters before the first ':' up to the last '-'.  "" when the line has no time.
std::string DateTextOfDescription(std::string_view line);

// Reads "HH:MM:SS - MM/DD/YYYY"; blanks around the separators are skipped and the numbers are not
// range-checked (an hour of 25 is taken as it is).  nullopt when a separator is missing.
std::optional<DateFields> ParseDateText(std::string_view text);

int DaysInMonth(int month, int year);

// The clock readings the carry is taken from: the same moment as UTC and as local time.
struct ClockPair {
  int utc_day = 1, utc_hour = 0;
  int local_day = 1, local_hour = 0;
};

// Moves a local date and time to UTC by the hour and day difference of the two clock readings,
// carrying an hour outside 0-23 into the day and a day outside the month into the month and year.
DateFields LocalToUtc(DateFields t, const ClockPair& clocks);

// "%2d:%2d:%2d - %2d/%2d/%4d"
std::string FormatDateFields(const DateFields& t);

}  // namespace vp
