// libFuzzer target for descriptions: desc.ini and desctemp.ini with arbitrary contents read and
// written through the description store, the section parser of the companion programs
// (zip::Descriptions, from the file's text and from NUL-separated section lines), the line-break
// forms of comments, and desc's command line.
//
// Input: byte 0 (bit 0: desc.ini starts empty), two 16-bit lengths and the contents of desc.ini
// and desctemp.ini, then operations until the input ends:
//   0 set a description      name, text slices
//   1 read a description     name slice
//   2 record a zip comment   name, comment slices, record flag
//   3 write row comments     count, then comment slices
//   4 parse the files        desc.ini as the companion programs read it
//   5 desc's command line    tail slice
//
// The round trips checked are those of names and texts that an INI line can hold: a key without
// '=', line breaks or NUL that does not start with '[' or ';' and has no blanks at its ends, and a
// stored text without blanks at its ends and not wrapped in quotes (the profile reader drops those).
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/text.h"
#include "panes/description_store.h"
#include "store/profile_access.h"
#include "tests/fuzz/fuzz_input.h"
#include "tools/desc/desc_args.h"
#include "zip/descriptions.h"

namespace {

using namespace vp;

bool Blank(char c) {
  return c == ' ' || c == '\t';
}
bool PlainKey(std::string_view k) {
  return !k.empty() && k.find_first_of(std::string_view("=\r\n\0", 4)) == std::string_view::npos && k[0] != '[' &&
         k[0] != ';' && !Blank(k.front()) && !Blank(k.back());
}
bool PlainText(std::string_view stored) {
  return !stored.empty() && stored.find('\0') == std::string_view::npos && !Blank(stored.front()) &&
         !Blank(stored.back()) && !(stored.size() >= 2 && stored.front() == '"' && stored.back() == '"');
}
bool Continuation(char c) {
  return (uint8_t(c) & 0xC0) == 0x80;
}

std::string FileText(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = fuzz::ScratchFolder("desc");
  fuzz::Input in(data, size);
  const bool start_empty = in.Byte() & 1;
  const size_t desc_len = in.U16(), temp_len = in.U16();
  std::string_view desc = in.Bytes(desc_len), temp = in.Bytes(temp_len);
  if (start_empty) desc = {};
  if (!fuzz::WriteFile(folder + std::string(panes::kDescFile), desc) ||
      !fuzz::WriteFile(folder + std::string(panes::kDescTempFile), temp))
    return 0;

  IniFolderProfile profile(folder);
  panes::DescriptionStore store(profile);
  std::map<std::string, std::string> model;  // description key -> description as shown
  bool clean = start_empty;                   // desc.ini holds only lines the store wrote of plain names

  auto check_read = [&](std::string_view name) {
    std::string full = store.Description(name);
    std::string shown = store.ShownDescription(name);
    std::string stored = profile.Read(panes::kDescFile, panes::kDescSection, panes::DescriptionKey(name));
    if (full != ShownLineBreaks(stored)) fuzz::Violation("a description differs from its stored form", full);
    if (shown.size() > panes::kDescriptionShown) fuzz::Violation("the shown description is too long", shown);
    // The shown part is the stored text cut before a character's first byte.
    if (stored.size() > panes::kDescriptionShown) {
      size_t cut = 0;
      while (cut < shown.size() && cut < stored.size() && (shown[cut] == stored[cut] || shown[cut] == '\r' ||
                                                           shown[cut] == '\n'))
        ++cut;
      // (A text of nothing but continuation bytes there has no character to keep: it shows empty.)
      if (cut != shown.size() || (cut > 0 && Continuation(stored[cut])))
        fuzz::Violation("the shown description is cut inside a character", shown);
    } else if (shown != full) {
      fuzz::Violation("a short description is not shown whole", shown);
    }
    auto it = model.find(panes::DescriptionKey(name));
    if (it != model.end() && full != it->second)
      fuzz::Violation("a description does not read back", full + " want " + it->second);
  };
  auto remember = [&](std::string_view name, std::string_view text) {
    std::string key = panes::DescriptionKey(name);
    std::string stored = StoredLineBreaks(text);
    if (stored.find_first_of("\r\n") != std::string::npos) fuzz::Violation("a stored text with a line break");
    if (stored.size() != text.size()) fuzz::Violation("storing changed the text's length");
    if (PlainKey(key) && stored.empty() && !clean)
      model.erase(key);  // a file not of the store's making may hold the key twice: the next one shows
    else if (PlainKey(key) && (stored.empty() || PlainText(stored)))
      model[key] = ShownLineBreaks(stored);
    else {
      model.clear();  // such a line may be read as part of any key
      clean = false;
    }
  };

  int ops = 0;
  while (!in.empty() && ++ops < 100) {
    switch (in.Byte() % 6) {
      case 0: {
        std::string_view name = in.Slice(24), text = in.Slice(120);
        if (store.SetDescription(name, text)) remember(name, text);
        check_read(name);
        break;
      }
      case 1:
        check_read(in.Slice(24));
        break;
      case 2: {
        std::string_view name = in.Slice(24), comment = in.Slice(120);
        bool record = in.Byte() & 1;
        std::string stored = store.RecordComment(name, comment, record);
        if (stored != StoredLineBreaks(comment)) fuzz::Violation("a recorded comment's stored form");
        if (record && !stored.empty()) remember(name, comment);
        check_read(name);
        break;
      }
      case 3: {
        std::vector<std::pair<size_t, std::string>> rows;
        for (size_t i = 0, n = in.Byte() % 8; i < n; ++i) rows.emplace_back(i, std::string(in.Slice(60)));
        if (!store.WriteRowComments(rows)) break;
        for (const auto& [index, comment] : rows) {
          std::string stored = StoredLineBreaks(comment);
          std::string got = store.RowComment(index);
          if ((stored.empty() || PlainText(stored)) && got != stored)
            fuzz::Violation("a row comment does not read back", got + " want " + stored);
        }
        break;
      }
      case 4: {
        const std::string text = FileText(folder + std::string(panes::kDescFile));
        zip::Descriptions from_text;
        from_text.LoadIniText(text);
        zip::Descriptions from_lines;
        std::string lines = text;
        for (char& c : lines)
          if (c == '\n') c = '\0';
        from_lines.LoadSectionLines(lines);
        // A file the store wrote from nothing reads the same in the companion programs.
        for (const auto& [key, shown] : model) {
          std::optional<std::string> comment = from_text.CommentFor("dir\\" + key);
          (void)from_lines.CommentFor(key);
          if (clean && !shown.empty() && comment != shown)
            fuzz::Violation("the companion programs read another description", key);
        }
        (void)from_text.CommentFor(in.Slice(24));
        break;
      }
      case 5: {
        std::string_view tail = in.Slice(80);
        if (tools::DescFileArgument(tail).size() > tail.size()) fuzz::Violation("desc's file outgrew its line");
        break;
      }
    }
  }
  return 0;
}
