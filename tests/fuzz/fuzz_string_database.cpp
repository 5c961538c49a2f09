// libFuzzer target for the string database: Init and Open on arbitrary file contents, then a
// script of puts, gets, section deletes and close-and-reopen cycles, checked against a model.
//
// Input: byte 0 (bit 0: section names are lower-cased), a 16-bit length and that many bytes of
// file contents, then operations until the input ends:
//   0 put      section, key, value slices
//   1 get      section, key slices
//   2 delete   section slice
//   3 close, check the file, reopen and check every key of the model
//   4 put      a new value at a key of the model
//
// The model holds what the database promises to find again: a key put and not deleted reads back
// with its value.  The text format has no quoting, so the promise covers only keys and values that
// the format can hold:
//   - no CR, LF or NUL anywhere (a line break ends a line; the text ends at a NUL);
//   - no '=' in a section name (such a line is a key line, not a header) or in a key (the key ends
//     at its first '=');
//   - no blank at the start of a key (blanks after a header are skipped);
//   - trailing blanks of a value are not part of it when read.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "core/messages.h"
#include "core/text.h"
#include "store/string_database.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

using namespace vp;

bool Holds(std::string_view s, std::string_view chars) {
  return s.find_first_of(chars) != std::string_view::npos;
}
bool ModelSection(std::string_view s) {
  return !Holds(s, std::string_view("\r\n\0=", 4));
}
bool ModelKey(std::string_view k) {
  return !Holds(k, std::string_view("\r\n\0=", 4)) && (k.empty() || k[0] != ' ');
}
bool ModelValue(std::string_view v) {
  return !Holds(v, std::string_view("\r\n\0", 3));
}
std::string Read(std::string_view v) {
  while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
  return std::string(v);
}

// Room for any value the model holds (slices are short) without a large buffer per read.
constexpr size_t kGetSize = 4096;

using Key = std::pair<std::string, std::string>;  // section as searched, lower-cased key

struct Run {
  StringDatabase db;
  std::map<Key, std::string> model;  // expected value as read
  std::map<Key, std::string> spelled;  // the key as last put, for gets with that spelling
  bool lower = false;

  std::string Section(std::string_view s) const { return lower ? ToLowerAscii(s) : std::string(s); }

  void CheckModel(const char* when) {
    for (const auto& [k, want] : model) {
      std::string got = db.GetString(k.first, spelled[k], "\x01missing", kGetSize);
      if (got != want)
        fuzz::Violation(when, "[" + k.first + "] " + spelled[k] + " = '" + got + "', want '" + want + "'");
    }
  }

  // The text ends at its first NUL when read: a put outside the promise may have stored one, and
  // whatever came after it is gone once the file is read again.
  void ForgetPastNul(const std::string& text_before_close) {
    if (text_before_close.find('\0') == std::string::npos) return;
    model.clear();
    spelled.clear();
  }

  void Put(std::string_view section, std::string_view key, std::string_view value) {
    const std::string before(db.Text());
    bool ok = db.PutString(section, key, value);
    if (!ok) {
      if (db.Text() != before) fuzz::Violation("a refused put changed the text");
      return;
    }
    if (ModelSection(section) && ModelKey(key) && ModelValue(value)) {
      Key k{Section(section), ToLowerAscii(key)};
      model[k] = Read(value);
      spelled[k] = std::string(key);
      // The key just put reads back at once.
      std::string got = db.GetString(section, key, "\x01missing", kGetSize);
      if (got != model[k]) fuzz::Violation("a put key does not read back", std::string(key) + " = " + got);
    } else {
      // A put outside the model's promise may write lines that read as keys or headers anywhere.
      model.clear();
      spelled.clear();
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = fuzz::ScratchFolder("stringdb") + "records.ini";
  SetMessageSink(nullptr);
  fuzz::Input in(data, size);
  Run r;
  r.lower = in.Byte() & 1;
  SetSectionNameLowerCase(r.lower);
  std::string_view contents = in.Bytes(in.U16());
  if (!fuzz::WriteFile(path, contents)) return 0;
  if (!r.db.Init(path) || !r.db.Open(StringDatabase::kReadWrite)) fuzz::Violation("a fresh file does not open");

  int ops = 0;
  while (!in.empty() && ++ops < 200) {
    switch (in.Byte() % 5) {
      case 0: {
        std::string_view section = in.Slice(12), key = in.Slice(16), value = in.Slice(40);
        r.Put(section, key, value);
        break;
      }
      case 1: {
        std::string_view section = in.Slice(12), key = in.Slice(16);
        std::string got = r.db.GetString(section, key, "\x01missing", kGetSize);
        auto it = r.model.find({r.Section(section), ToLowerAscii(key)});
        if (it != r.model.end() && got != it->second)
          fuzz::Violation("get", std::string(key) + " = '" + got + "', want '" + it->second + "'");
        break;
      }
      case 2: {
        // Callers name the section as it is stored.
        std::string section = r.Section(in.Slice(12));
        r.db.DeleteSection(section);
        for (auto it = r.model.begin(); it != r.model.end();)
          it = it->first.first == section ? r.model.erase(it) : std::next(it);
        break;
      }
      case 3: {
        const std::string before(r.db.Text());
        if (!r.db.Close()) fuzz::Violation("close failed");
        if (!r.db.Open(StringDatabase::kReadWrite)) fuzz::Violation("reopen failed");
        r.ForgetPastNul(before);
        if (before.find('\0') == std::string::npos && r.db.Text() != before)
          fuzz::Violation("the text changed across close and open");
        r.CheckModel("after reopen");
        break;
      }
      case 4: {
        if (r.model.empty()) break;
        auto it = r.model.begin();
        std::advance(it, in.Byte() % r.model.size());
        const Key k = it->first;
        const std::string key = r.spelled[k];  // Put replaces the spelling it is given
        r.Put(k.first, key, in.Slice(40));
        break;
      }
    }
  }
  r.CheckModel("at the end");
  const std::string before(r.db.Text());
  if (!r.db.Close()) fuzz::Violation("close failed");
  r.ForgetPastNul(before);
  StringDatabase again;
  if (!again.Init(path) || !again.Open(StringDatabase::kRead)) fuzz::Violation("a written file does not open");
  r.db = std::move(again);
  r.CheckModel("in a fresh database");
  r.db.Close();
  // The upgrade of old files rewrites section names in place; it must cope with any text.
  r.db.LowerCaseSectionNames();
  SetSectionNameLowerCase(false);
  return 0;
}
