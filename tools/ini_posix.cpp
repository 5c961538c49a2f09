// Native builds only: the profile-file pieces the companion programs need, in plain files.
#include "tools/host_posix.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "zip/file_io.h"

namespace vp::tools {
namespace {

// A missing or unreadable file gives empty text, so WriteProfileString then starts a new file.
std::string ReadText(const std::string& path) {
  std::vector<uint8_t> data;
  if (!zip::ReadWholeFile(path, data)) return {};
  return std::string(data.begin(), data.end());
}

}  // namespace

std::string PosixTempFolder() {
  const char* t = std::getenv("TMPDIR");
  std::string s = (t && *t) ? t : "/tmp";
  if (s.back() != '/') s += '/';
  return s;
}

std::string PosixProfileFolder() {
  const char* p = std::getenv("VELOPAK_PROFILE_DIR");
  if (p && *p) return p;
  return PosixTempFolder();
}

// Section and key names are matched ignoring ASCII case. A match replaces that key's line with the
// value. Otherwise the key goes after the last non-empty line of the first matching section, or
// into a new section appended at the end. Every line is written back ending in CRLF.
bool WriteProfileString(const std::string& file, const std::string& section, const std::string& key,
                        const std::string& value) {
  std::string text = ReadText(file);
  std::vector<std::string> lines;
  // Splits on '\n' and drops a trailing '\r'. A final newline adds no empty line, since the loop
  // ends when i passes the text.
  for (size_t i = 0; i < text.size();) {
    size_t j = text.find('\n', i);
    if (j == std::string::npos) j = text.size();
    std::string line = text.substr(i, j - i);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    i = j + 1;
  }
  auto lower = [](std::string s) {
    for (char& c : s)
      if (c >= 'A' && c <= 'Z') c = char(c + 32);
    return s;
  };
  std::string want = "[" + lower(section) + "]";
  size_t sec = lines.size(), insert_at = lines.size();
  bool done = false;
  for (size_t i = 0; i < lines.size() && !done; ++i) {
    if (lower(lines[i]) == want) {
      sec = i;
      insert_at = i + 1;
      // A section runs until the next line that starts with '['.
      for (size_t k = i + 1; k < lines.size() && !(lines[k].size() && lines[k][0] == '['); ++k) {
        size_t eq = lines[k].find('=');
        if (!lines[k].empty()) insert_at = k + 1;
        if (eq != std::string::npos && lower(lines[k].substr(0, eq)) == lower(key)) {
          lines[k] = key + "=" + value;
          done = true;
          break;
        }
      }
    }
  }
  // With "[Main]", "a=1", a blank line and "[Other]", adding b puts "b=2" after "a=1", ahead of
  // the blank line.
  if (!done) {
    if (sec == lines.size()) {
      lines.push_back("[" + section + "]");
      insert_at = lines.size();
    }
    lines.insert(lines.begin() + long(insert_at), key + "=" + value);
  }
  std::string out;
  for (const std::string& l : lines) out += l + "\r\n";
  zip::File f = zip::File::Open(file, "wb");
  // Returns false if opening, writing or closing fails.
  return f && f.Write(out.data(), out.size()) && f.Close();
}

zip::Descriptions LoadDescriptionsFile(const std::string& file) {
  zip::Descriptions d;
  d.LoadIniText(ReadText(file));
  return d;
}

}  // namespace vp::tools
