/*
 * These tests cover the date handling behind file descriptions. A "time - date" text is cut out of
 * a description line, then parsed into fields without range checks. The fields are moved from
 * local time to UTC, carrying across days, months and years, and formatted again with blank-padded
 * fields.
 */
#include "core/file_date.h"

#include <gtest/gtest.h>

namespace vp {
namespace {

TEST(FileDate, DescriptionLineGivesTimeDateAndOneBlank) {
  // The result runs from the time up to the dash before the size, so it ends with exactly one
  // blank.
  EXPECT_EQ(DateTextOfDescription("letter.txt - 09:05:02 - 03/07/1999 - 120 bytes"), "09:05:02 - 03/07/1999 ");
  // A dash in the name does not move the cut.
  EXPECT_EQ(DateTextOfDescription("a-b.txt - 23:59:58 - 12/31/2020 - 0 bytes"), "23:59:58 - 12/31/2020 ");
  EXPECT_EQ(DateTextOfDescription(""), "");
  // Without a time there is nothing to cut, so the result is empty.
  EXPECT_EQ(DateTextOfDescription("no time here - 5 bytes"), "");
}

TEST(FileDate, ParsesWithBlanksAndWithoutRangeChecks) {
  struct Case {
    const char* text;
    std::optional<DateFields> want;
  };
  const Case cases[] = {
      {"09:05:02 - 03/07/1999 ", DateFields{1999, 3, 7, 9, 5, 2}},
      {"   25:00:00 - 01/15/2020", DateFields{2020, 1, 15, 25, 0, 0}},
      {"1:2:3-4/5/2006", DateFields{2006, 4, 5, 1, 2, 3}},
      {" 1: 0: 0 -  1/16/2020", DateFields{2020, 1, 16, 1, 0, 0}},
      {"12-00-00 - 01/15/2020", std::nullopt},  // no ':'
      {"12:00:00 01/15/2020", std::nullopt},    // no '-'
      {"12:00:00 - 01-15-2020", std::nullopt},  // no '/'
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseDateText(c.text), c.want) << c.text;
}

TEST(FileDate, LocalTimeCarriesIntoUtc) {
  struct Case {
    const char* what;
    DateFields local;
    ClockPair clocks;
    DateFields utc;
  };
  // A ClockPair holds the UTC day and hour, then the local day and hour; their difference is the
  // offset, so {10, 10, 10, 12} is two hours ahead of UTC.
  const ClockPair same{10, 12, 10, 12};
  const ClockPair east2{10, 10, 10, 12};     // local is UTC+2
  const ClockPair west5{10, 17, 10, 12};     // local is UTC-5
  const ClockPair east_next{10, 22, 11, 1};  // local already on the next day, UTC+3
  // Day 31 against day 1 counts as the day before, so local 22:00 on the 31st against 02:00 UTC on
  // the 1st is four hours behind.
  const ClockPair month_end{1, 2, 31, 22};   // UTC on the 1st, local on the 31st, UTC-4
  const Case cases[] = {
      {"no offset", {2020, 1, 15, 10, 30, 0}, same, {2020, 1, 15, 10, 30, 0}},
      {"hour 25 is the next day", {2020, 1, 15, 25, 0, 0}, same, {2020, 1, 16, 1, 0, 0}},
      {"hour 25 on the last of the month", {2020, 1, 31, 25, 0, 0}, same, {2020, 2, 1, 1, 0, 0}},
      {"hour 25 on New Year's Eve", {2020, 12, 31, 25, 0, 0}, same, {2021, 1, 1, 1, 0, 0}},
      {"hour 25 on 28 Feb of a leap year", {2020, 2, 28, 25, 0, 0}, same, {2020, 2, 29, 1, 0, 0}},
      {"hour 25 on 28 Feb of another year", {2019, 2, 28, 25, 0, 0}, same, {2019, 3, 1, 1, 0, 0}},
      {"east of UTC, back a day", {2020, 3, 1, 1, 0, 0}, east2, {2020, 2, 29, 23, 0, 0}},
      {"east of UTC, back into last year", {2020, 1, 1, 0, 15, 0}, east2, {2019, 12, 31, 22, 15, 0}},
      {"west of UTC, forward a day", {2020, 4, 30, 20, 0, 0}, west5, {2020, 5, 1, 1, 0, 0}},
      {"clocks on different days", {2020, 6, 11, 1, 0, 0}, east_next, {2020, 6, 10, 22, 0, 0}},
      {"clocks across a month's end", {2020, 6, 11, 22, 0, 0}, month_end, {2020, 6, 12, 2, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(LocalToUtc(c.local, c.clocks), c.utc) << c.what;
}

TEST(FileDate, UtcTextHasBlankPaddedFields) {
  EXPECT_EQ(FormatDateFields({2020, 1, 16, 1, 0, 0}), " 1: 0: 0 -  1/16/2020");
  EXPECT_EQ(FormatDateFields({1999, 12, 31, 23, 59, 58}), "23:59:58 - 12/31/1999");
  // 2000 is a leap year although it is divisible by 100, because it is also divisible by 400.
  EXPECT_EQ(DaysInMonth(2, 2000), 29);
  EXPECT_EQ(DaysInMonth(2, 2001), 28);
  EXPECT_EQ(DaysInMonth(12, 2001), 31);
}

}  // namespace
}  // namespace vp
