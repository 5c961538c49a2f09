/*
 * Converts between Unix seconds and the packed DOS date and time words, using the C library's
 * local-time conversions both ways.
 */
#include "zip/dos_time.h"

#include <ctime>

namespace vp::zip {

void UnixToDos(int64_t t, uint16_t& dos_date, uint16_t& dos_time) {
  // 1001 becomes 1002; even values stay as they are.
  time_t tt = time_t(t + (t & 1));
  struct tm tm {};
#ifdef _WIN32
  if (localtime_s(&tm, &tt) != 0) tm = {};
#else
  if (!localtime_r(&tt, &tm)) tm = {};
#endif
  int year = tm.tm_year + 1900;
  // A failed conversion leaves year 1900, which lands here as 1980-01-01 00:00.
  if (year < 1980) {
    dos_date = (0 << 9) | (1 << 5) | 1;
    dos_time = 0;
    return;
  }
  if (year > 2107) year = 2107;
  dos_date = uint16_t(((year - 1980) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
  dos_time = uint16_t((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
}

int64_t DosToUnix(uint16_t d, uint16_t t) {
  struct tm tm {};
  tm.tm_year = 80 + (d >> 9);
  tm.tm_mon = ((d >> 5) & 15) - 1;
  tm.tm_mday = d & 31;
  tm.tm_hour = t >> 11;
  tm.tm_min = (t >> 5) & 63;
  tm.tm_sec = (t & 31) * 2;
  tm.tm_isdst = -1;
  // A zero month or day is raised to the first, so mktime does not roll back into the month or
  // year before.
  if (tm.tm_mon < 0) tm.tm_mon = 0;
  if (tm.tm_mday == 0) tm.tm_mday = 1;
  return int64_t(std::mktime(&tm));
}

}  // namespace vp::zip
