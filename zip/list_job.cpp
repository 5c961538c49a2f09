/*
 * Formats an archive listing into out. ReadArchive supplies the directory, and SelectEntries picks
 * the entries matching the patterns. Each row is built in a fixed stack buffer by the Put helpers
 * before the name is appended. Verbose mode adds method, compressed size, ratio and CRC columns. A
 * totals line and one caution line per unmatched pattern close the listing.
 */
#include <cstdio>
#include <cstring>

#include "zip/directory.h"
#include "zip/entry_reader.h"
#include "zip/entry_select.h"
#include "zip/extract_job.h"

namespace vp::zip {
namespace {

// Right-aligned decimal in a field of `width` characters, written at p; returns the end.
char* PutNumber(char* p, uint64_t v, int width) {
  char buf[24];
  int n = 0;
  // The do-while writes "0" for zero. A number wider than width is written whole, without padding.
  do {
    buf[n++] = char('0' + v % 10);
    v /= 10;
  } while (v);
  for (int i = n; i < width; ++i) *p++ = ' ';
  while (n) *p++ = buf[--n];
  return p;
}

// Only the last two digits are written: 5 gives "05", 123 gives "23".
char* Put2(char* p, unsigned v) {
  *p++ = char('0' + (v / 10) % 10);
  *p++ = char('0' + v % 10);
  return p;
}

// Left-aligned text in a field of `width` characters.
char* PutText(char* p, const std::string& s, size_t width) {
  std::memcpy(p, s.data(), s.size());
  p += s.size();
  for (size_t i = s.size(); i < width; ++i) *p++ = ' ';
  return p;
}

// Space saved by compression, in whole percent (negative when the entry grew).  A directory may
// claim any sizes: growth beyond -999% shows as -999%, which keeps the column four wide.
int Ratio(uint64_t size, uint64_t compressed) {
  // Rounds half away from zero. Size 200 with 50 compressed gives 75; size 100 with 150 compressed
  // gives -50.
  if (size == 0) return 0;
  double r = 100.0 * (1.0 - double(compressed) / double(size));
  if (r < -999) return -999;
  return int(r < 0 ? r - 0.5 : r + 0.5);
}

}  // namespace

JobResult ListArchive(const std::string& zip_path, const std::vector<std::string>& patterns, std::string& out,
                      bool verbose) {
  ReadResult rr = ReadArchive(zip_path);
  if (rr.status == ReadStatus::kOpenFailed) return {kExitIo, "cannot find or open " + zip_path};
  if (rr.status != ReadStatus::kOk) return {kExitBadArchive, zip_path + ": " + rr.message};
  const Archive& a = rr.archive;
  JobResult res;
  std::vector<std::string> unmatched;
  std::vector<size_t> sel = SelectEntries(a.entries, patterns, &unmatched);
  out.reserve(out.size() + sel.size() * 64 + 256);
  out += "Archive:  " + zip_path + "\n";
  if (!a.comment.empty()) out += a.comment + "\n";
  if (verbose)
    out +=
        "   Length  Method          Size  Cmpr     Date    Time    CRC-32   Name\n"
        "---------  ---------  ---------  ----  ---------- -----  --------  ----\n";
  else
    out += "  Length      Date    Time    Name\n---------  ---------- -----   ----\n";
  uint64_t total = 0, total_compressed = 0;
  for (size_t i : sel) {
    const Entry& e = a.entries[i];
    char row[128];
    char* p = PutNumber(row, e.size, 9);
    *p++ = ' ';
    *p++ = ' ';
    if (verbose) {
      p = PutText(p, MethodLabel(e.method), 9);
      *p++ = ' ';
      *p++ = ' ';
      p = PutNumber(p, e.compressed_size, 9);
      *p++ = ' ';
      *p++ = ' ';
      int ratio = Ratio(e.size, e.compressed_size);
      // The longest output is "-999%", five characters, so the 8-byte limit is never reached. The
      // terminating NUL is overwritten by the spaces that follow.
      p += std::snprintf(p, 8, "%3d%%", ratio);
      *p++ = ' ';
      *p++ = ' ';
    }
    // In the DOS date, the year since 1980 is in bits 9-15, the month in bits 5-8 and the day in
    // bits 0-4. In the DOS time, the hour is in bits 11-15 and the minute in bits 5-10; seconds
    // are not shown.
    unsigned d = e.dos_date, t = e.dos_time;
    p = PutNumber(p, 1980 + (d >> 9), 4);
    *p++ = '-';
    p = Put2(p, (d >> 5) & 15);
    *p++ = '-';
    p = Put2(p, d & 31);
    *p++ = ' ';
    p = Put2(p, t >> 11);
    *p++ = ':';
    p = Put2(p, (t >> 5) & 63);
    *p++ = ' ';
    *p++ = ' ';
    if (verbose) {
      p += std::snprintf(p, 10, "%08x", unsigned(e.crc));
      *p++ = ' ';
      *p++ = ' ';
    } else {
      *p++ = ' ';
    }
    // Only the filled part of the row is appended. The name goes after it, so its length is not
    // bound by the 128-byte buffer.
    out.append(row, size_t(p - row));
    out += e.name;
    out += '\n';
    total += e.size;
    total_compressed += e.compressed_size;
  }
  char tot[64];
  if (verbose) {
    out += "---------             ---------  ----                              -------\n";
    char* p = PutNumber(tot, total, 9);
    // An empty text padded to 13 places the compressed total under its column.
    p = PutText(p, "", 13);
    p = PutNumber(p, total_compressed, 9);
    p += std::snprintf(p, 8, "  %3d%%", Ratio(total, total_compressed));
    out.append(tot, size_t(p - tot));
    out += std::string(30, ' ');
  } else {
    out += "---------                     -------\n";
    out.append(tot, size_t(PutNumber(tot, total, 9) - tot));
    out += "                     ";
  }
  out += std::to_string(sel.size());
  out += sel.size() == 1 ? " file\n" : " files\n";
  // Each unmatched pattern sets kExitNoMatch, but the listing already written to out stays.
  for (const std::string& u : unmatched) {
    out += "caution: filename not matched: " + u + "\n";
    res.code = kExitNoMatch;
  }
  return res;
}

}  // namespace vp::zip
