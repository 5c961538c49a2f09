/*
 * Builds the argument file's path, writes the text plus a terminating NUL, and reads it back as
 * text split on '|'.
 */
#include "zip/arg_file.h"

#include <cstring>
#include <vector>

#include "core/text.h"
#include "zip/file_io.h"

namespace vp {

std::string ArgFilePath(std::string_view temp_folder) {
  std::string p(temp_folder);
  // Appends a backslash when the folder already contains one, else a slash; an empty folder gives
  // the bare file name.
  if (!p.empty() && p.back() != '\\' && p.back() != '/') p += (p.find('\\') != std::string::npos ? '\\' : '/');
  p += kArgFileName;
  return p;
}

bool WriteArgFile(const std::string& path, std::string_view text) {
  zip::File f = zip::File::Open(path, "wb");
  if (!f) return false;
  if (!f.Write(text.data(), text.size())) return false;
  const char nul = 0;
  if (!f.Write(&nul, 1)) return false;
  return f.Close();
}

std::optional<std::string> ReadArgFile(const std::string& path) {
  std::vector<uint8_t> data;
  if (!zip::ReadWholeFile(path, data)) return std::nullopt;
  const char* p = reinterpret_cast<const char*>(data.data());
  size_t n = data.size();
  // The text stops at the first NUL, and trailing CR and LF characters are dropped.
  const void* nul = n ? std::memchr(p, 0, n) : nullptr;
  if (nul) n = size_t(static_cast<const char*>(nul) - p);
  std::string text(p, n);
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
  return text;
}

std::vector<std::string> ArgItems(std::string_view text) {
  return SplitList(text, "|");
}

}  // namespace vp
