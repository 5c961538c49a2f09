/*
 * Carries out one compress run. It checks the arguments, reads the whole source file into memory,
 * then packs it into SZDD form or expands it with the szdd functions. When the target is a folder,
 * it derives the output name from the source name. The result goes to a temporary file beside the
 * target, which is then renamed over it. Every failure reports through `err` with a "compress: "
 * prefix and gives 1; bad arguments print the usage and give 2.
 */
#include "tools/compress/compress_command.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "fileops/szdd.h"

namespace vp::tools {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kUsage =
    "usage: compress SRC DST       compress SRC into DST (a file, or a folder for SRC's compressed name)\n"
    "       compress -d SRC DST    expand SRC into DST (a file, or a folder for the expanded name)\n";

// Copies the path's UTF-8 characters into a plain std::string for messages.
std::string U8(const fs::path& p) {
  auto s = p.u8string();
  return std::string(s.begin(), s.end());
}

bool ReadFile(const fs::path& p, std::string& out) {
  std::ifstream f(p, std::ios::binary);
  if (!f) return false;
  std::ostringstream s;
  s << f.rdbuf();
  out = std::move(s).str();
  // Only a read error counts as failure; an empty file gives an empty `out` and true.
  return !f.bad();
}

// Writes beside `target` under a temporary name and renames it into place, so a failure never
// leaves a half-written `target`.
bool WriteFileSafely(const fs::path& target, std::string_view data, std::string& error) {
  // A name beside the target that no file has yet, so no file of the user's is overwritten.
  std::error_code ec;
  fs::path tmp;
  // Tries "<target>.cmp~0", then ".cmp~1", and so on. A name whose check fails (ec set) is skipped
  // as well, and after ".cmp~999" it gives up.
  for (int n = 0;; ++n) {
    tmp = target;
    tmp += ".cmp~" + std::to_string(n);
    if (!fs::exists(tmp, ec) && !ec) break;
    if (n == 999) {
      error = "cannot find a temporary name beside " + U8(target);
      return false;
    }
  }
  {
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    if (!f) {
      error = "cannot create " + U8(tmp);
      return false;
    }
    f.write(data.data(), std::streamsize(data.size()));
    // Write errors can show only when close flushes, so the stream state is checked after close.
    f.close();
    if (!f) {
      fs::remove(tmp, ec);
      error = "cannot write " + U8(tmp) + " (is the disk full?)";
      return false;
    }
  }
  // The rename replaces an existing target; if it fails, the temporary file is removed and the
  // target keeps its old content.
  fs::rename(tmp, target, ec);
  if (ec) {
    fs::remove(tmp, ec);
    error = "cannot replace " + U8(target);
    return false;
  }
  return true;
}

}  // namespace

int RunCompress(const std::vector<std::string>& args, const std::function<void(std::string_view)>& err) {
  bool expand = false;
  std::vector<std::string> names;
  for (const std::string& a : args) {
    // The switch counts only before the first name, so a later "-d" is taken as a file name.
    if (names.empty() && (a == "-d" || a == "/d" || a == "-D" || a == "/D"))
      expand = true;
    else
      names.push_back(a);
  }
  if (names.size() != 2 || names[0].empty() || names[1].empty()) {
    err(kUsage);
    return 2;
  }
  auto fail = [&](const std::string& text) {
    err("compress: " + text + "\n");
    return 1;
  };
  if (names[0].find_first_of("*?") != std::string::npos) return fail("wildcards are not accepted: " + names[0]);
  const fs::path source = fs::u8path(names[0]);
  std::error_code ec;
  // If the status cannot be read, st reports "not found", so the error surfaces as "no such file".
  const fs::file_status st = fs::status(source, ec);
  if (!fs::exists(st)) return fail("no such file: " + names[0]);
  if (fs::is_directory(st)) return fail(names[0] + " is a folder; give a single file");
  std::string data;
  // Anything that is not a regular file, such as a device, is refused as unreadable.
  if (!fs::is_regular_file(st) || !ReadFile(source, data)) return fail("cannot read " + names[0]);

  std::string out;
  std::string base = U8(source.filename());
  std::string out_name;
  if (expand) {
    std::string error;
    // The header gives the name character that the compressed name lacks, used to rebuild the
    // expanded name once Expand has succeeded.
    auto header = szdd::ReadHeader(data);
    if (!szdd::Expand(data, out, error)) return fail(names[0] + ": " + error);
    out_name = szdd::ExpandedName(base, header->missing);
  } else {
    // Sources above 0xFFFFFFFF bytes are refused before compressing.
    if (data.size() > 0xFFFFFFFFull) return fail(names[0] + " is too large (4 GB at most)");
    szdd::CompressedName cn = szdd::NameWhenCompressed(base);
    out = szdd::Compress(data, cn.missing);
    out_name = cn.name;
  }
  fs::path target = fs::u8path(names[1]);
  // For a folder target, the derived name is appended, e.g. folder "out" and source "a.txt" give
  // "out/" plus the compressed name.
  if (fs::is_directory(target, ec)) target /= fs::u8path(out_name);
  // equivalent needs both paths to exist, so the same-file check is made only for an existing
  // target.
  if (fs::exists(target, ec) && fs::equivalent(source, target, ec))
    return fail("cannot write " + U8(target) + " over its own source");
  std::string error;
  if (!WriteFileSafely(target, out, error)) return fail(error);
  return 0;
}

}  // namespace vp::tools
