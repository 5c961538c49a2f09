#pragma once
// The order of a sorted list box (the user's locale, case ignored), for rows sorted before they go
// into a list: a list filled in this order at its end shows what inserting each row would.
#include <string_view>

namespace vp {

// True when row `a` goes before row `b`.  Plain rows are compared in place; the others, and every
// row under a locale whose letters combine (where "aa" or "ch" is one letter), by the locale.
bool ListBoxBefore(std::string_view a, std::string_view b);

// The locale's answer alone: <0, 0, >0.
int LocaleRowCompare(std::string_view a, std::string_view b);

}  // namespace vp
