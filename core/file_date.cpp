/*
 * Cuts, reads, shifts and writes the "HH:MM:SS - MM/DD/YYYY" date text. A small cursor reader
 * takes signed numbers and separators off the text and skips blanks. ParseDateText reads the six
 * fields in order and fails at the first missing separator. LocalToUtc adds the clock pair's hour
 * difference, carries it into the day, and wraps the day and month by at most one step each.
 * FormatDateFields writes the fields back in the same shape.
 */
#include "core/file_date.h"

#include <cstdio>

namespace vp {
namespace {

class Reader {
 public:
  explicit Reader(std::string_view s) : s_(s) {}
  // Only blanks and tabs are skipped.
  void SkipBlanks() {
    while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t')) ++pos_;
  }
  int Number() {
    SkipBlanks();
    bool negative = false;
    if (pos_ < s_.size() && (s_[pos_] == '-' || s_[pos_] == '+')) {
      // A sign directly before a digit belongs to the number.
      if (pos_ + 1 < s_.size() && s_[pos_ + 1] >= '0' && s_[pos_ + 1] <= '9') negative = s_[pos_++] == '-';
    }
    // With no digits the result is 0 and nothing is consumed.
    int n = 0;
    while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9') n = n * 10 + (s_[pos_++] - '0');
    return negative ? -n : n;
  }
  bool Expect(char c) {
    SkipBlanks();
    if (pos_ >= s_.size() || s_[pos_] != c) return false;
    ++pos_;
    return true;
  }

 private:
  std::string_view s_;
  size_t pos_ = 0;
};

}  // namespace

std::string DateTextOfDescription(std::string_view line) {
  size_t colon = line.find(':');
  size_t dash = line.rfind('-');
  // There must be two characters before the colon for the hour, and a '-' after it. "a - 12:34:56
  // - 01/02/2003 - 5 bytes" gives "12:34:56 - 01/02/2003 ".
  if (colon == std::string_view::npos || colon < 2 || dash == std::string_view::npos || dash <= colon) return {};
  return std::string(line.substr(colon - 2, dash - (colon - 2)));
}

std::optional<DateFields> ParseDateText(std::string_view text) {
  Reader r(text);
  DateFields t;
  t.hour = r.Number();
  if (!r.Expect(':')) return std::nullopt;
  t.minute = r.Number();
  if (!r.Expect(':')) return std::nullopt;
  t.second = r.Number();
  if (!r.Expect('-')) return std::nullopt;
  t.month = r.Number();
  if (!r.Expect('/')) return std::nullopt;
  t.day = r.Number();
  if (!r.Expect('/')) return std::nullopt;
  t.year = r.Number();
  return t;
}

int DaysInMonth(int month, int year) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // A month outside 1-12 gets 31 days rather than an error.
  if (month < 1 || month > 12) return 31;
  // Leap years are decided by year % 4 alone.
  if (month == 2 && year % 4 == 0) return 29;
  return kDays[month - 1];
}

DateFields LocalToUtc(DateFields t, const ClockPair& c) {
  int carry = 0;
  t.hour += c.utc_hour - c.local_hour;
  if (t.hour < 0) {
    t.hour += 24;
    carry = -1;
  } else if (t.hour > 23) {
    t.hour -= 24;
    carry = 1;
  }
  // Readings taken on either side of a month's end differ by a whole month of days; that is one
  // day back or forward.
  int clock_days = c.utc_day - c.local_day;
  // If the local reading is on the 31st and the UTC reading on the 1st, the difference is -30,
  // which is taken as +1 day.
  if (clock_days > 1) clock_days = -1;
  if (clock_days < -1) clock_days = 1;
  t.day += carry + clock_days;
  // The day moves at most one step. One step back gives the last day of the previous month, so 1
  // March 2001 becomes 28 February; one step forward gives the 1st of the next month.
  if (t.day < 1) {
    if (--t.month < 1) {
      t.month = 12;
      --t.year;
    }
    t.day = DaysInMonth(t.month, t.year);
  } else if (t.day > DaysInMonth(t.month, t.year)) {
    t.day = 1;
    ++t.month;
  }
  // Month 13 comes from the step just above. The < 1 branch also catches a month that was already
  // out of range on input.
  if (t.month < 1) {
    t.month = 12;
    --t.year;
  } else if (t.month > 12) {
    t.month = 1;
    ++t.year;
  }
  return t;
}

std::string FormatDateFields(const DateFields& t) {
  char buf[64];
  // %2d pads with blanks, not zeros, so 9:05:00 is written " 9: 5: 0".
  std::snprintf(buf, sizeof buf, "%2d:%2d:%2d - %2d/%2d/%4d", t.hour, t.minute, t.second, t.month, t.day, t.year);
  return buf;
}

}  // namespace vp
