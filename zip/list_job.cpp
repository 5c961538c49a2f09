#include <cstring>

#include "zip/directory.h"
#include "zip/entry_select.h"
#include "zip/extract_job.h"

namespace vp::zip {
namespace {

// Right-aligned decimal in a field of `width` characters.
void PutNumber(std::string& out, uint64_t v, int width) {
  char buf[24];
  int n = 0;
  do {
    buf[n++] = char('0' + v % 10);
    v /= 10;
  } while (v);
  for (int i = n; i < width; ++i) out += ' ';
  while (n) out += buf[--n];
}

void Put2(std::string& out, unsigned v) {
  out += char('0' + (v / 10) % 10);
  out += char('0' + v % 10);
}

}  // namespace

JobResult ListArchive(const std::string& zip_path, const std::vector<std::string>& patterns, std::string& out) {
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
  out += "  Length      Date    Time    Name\n---------  ---------- -----   ----\n";
  uint64_t total = 0;
  for (size_t i : sel) {
    const Entry& e = a.entries[i];
    PutNumber(out, e.size, 9);
    out += "  ";
    unsigned d = e.dos_date, t = e.dos_time;
    PutNumber(out, 1980 + (d >> 9), 4);
    out += '-';
    Put2(out, (d >> 5) & 15);
    out += '-';
    Put2(out, d & 31);
    out += ' ';
    Put2(out, t >> 11);
    out += ':';
    Put2(out, (t >> 5) & 63);
    out += "   ";
    out += e.name;
    out += '\n';
    total += e.size;
  }
  out += "---------                     -------\n";
  PutNumber(out, total, 9);
  out += "                     ";
  out += std::to_string(sel.size());
  out += sel.size() == 1 ? " file\n" : " files\n";
  for (const std::string& u : unmatched) {
    out += "caution: filename not matched: " + u + "\n";
    res.code = kExitNoMatch;
  }
  return res;
}

}  // namespace vp::zip
