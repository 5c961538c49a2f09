#include "platform/win32/list_order.h"

#include <windows.h>

#include <string>

#include "core/listing_rules.h"

namespace vp {
namespace {

// A row in UTF-16 without a heap allocation for the usual lengths.
class WideRow {
 public:
  explicit WideRow(std::string_view utf8) {
    if (utf8.empty()) return;
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), small_, kSmall);
    if (n > 0) {
      data_ = small_;
      size_ = n;
      return;
    }
    n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    big_.resize(size_t(n > 0 ? n : 0));
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), big_.data(), n);
    data_ = big_.data();
    size_ = int(big_.size());
  }
  const wchar_t* data() const { return data_; }
  int size() const { return size_; }

 private:
  static constexpr int kSmall = 260;
  wchar_t small_[kSmall];
  std::wstring big_;
  const wchar_t* data_ = L"";
  int size_ = 0;
};

// Whether the plain comparison agrees with the locale: letters that combine ("aa" after "z" in
// Danish, "ch" after "h" in Czech, "ll" in traditional Spanish, "dz", "ly", "ny"...) make it
// disagree, and then the locale decides every comparison.
bool PlainAgreesWithLocale() {
  static const bool agrees = [] {
    const char* probes[][2] = {{"aab", "abb"}, {"cha", "cia"}, {"chz", "hz"}, {"lla", "lz"}, {"dza", "dzz"},
                               {"dza", "dzb"}, {"lya", "lza"}, {"nya", "nza"}, {"csa", "cza"}, {"gya", "gza"},
                               {"sza", "sz"},  {"tya", "tza"}, {"zsa", "zt"},  {"dzsa", "dzz"}, {"ija", "ik"},
                               {"oe", "of"},   {"ae", "af"},   {"ss", "st"},   {"th", "ti"},   {"lj", "lk"},
                               {"nj", "nk"},   {"dz", "e"},    {"a1", "ab"},   {"9", "a"},     {"z", "0"},
                               {"a.", "a0"},   {"a_", "a0"},   {"a~", "aa"},   {"a ", "a0"},   {"a!", "a9"},
                               {"a<", "aa"},   {"<z", "a"},    {"a", "a."},    {"f1.txt", "f10.txt"}};
    for (const auto& p : probes) {
      bool plain = false;
      int mine = PlainRowCompare(p[0], p[1], plain);
      int theirs = LocaleRowCompare(p[0], p[1]);
      if (!plain || (mine < 0) != (theirs < 0) || (mine > 0) != (theirs > 0)) return false;
    }
    return true;
  }();
  return agrees;
}

}  // namespace

int LocaleRowCompare(std::string_view a, std::string_view b) {
  WideRow wa(a), wb(b);
  int r = CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, wa.data(), wa.size(), wb.data(), wb.size());
  return r == CSTR_LESS_THAN ? -1 : r == CSTR_GREATER_THAN ? 1 : 0;
}

bool ListBoxBefore(std::string_view a, std::string_view b) {
  bool plain = false;
  int c = PlainRowCompare(a, b, plain);
  if (plain && PlainAgreesWithLocale()) return c < 0;
  return LocaleRowCompare(a, b) < 0;
}

}  // namespace vp
