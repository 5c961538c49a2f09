/*
 * Keeps the memorized-transaction slots in a key store that is reached only through the get and
 * put functions of MemorizedKeys. Each field of slot n is stored under its name with n appended.
 * MemorizeTransaction picks a slot with ChooseSlot and then writes all five keys,
 * PurgeStaleTransactions clears slots at start-up, and MenuSlots and DetailsText read the slots
 * for display. A slot counts as free exactly when its zfile key is empty.
 */
#include "jobs/memorized.h"

#include <algorithm>
#include <cstdio>

#include "core/text.h"

namespace vp::jobs {

const char kMemorizedHelpText[] =
    "For info on an item, select it while depressing the shift key.  This also gives option to delete item.\n\n";

namespace {

// Key("zfile", 3) gives "zfile3".
std::string Key(const char* field, int slot) {
  return field + std::to_string(slot);
}

}  // namespace

std::string MemorizedDate(const std::tm& t) {
  char buf[32];
  // Each field is reduced modulo its width so the text always fits buf; tm_mon 0 becomes "01" and
  // tm_year 124 becomes "2024".
  std::snprintf(buf, sizeof buf, "%04d %02d/%02d %02d:%02d:%02d", (t.tm_year + 1900) % 10000, (t.tm_mon + 1) % 100,
                t.tm_mday % 100, t.tm_hour % 100, t.tm_min % 100, t.tm_sec % 100);
  return buf;
}

MemorizedSlot ReadSlot(const MemorizedKeys& keys, int slot) {
  MemorizedSlot s;
  s.slot = slot;
  s.zfile = keys.get(Key("zfile", slot));
  s.zipdir = keys.get(Key("zipdir", slot));
  s.workdir = keys.get(Key("workdir", slot));
  s.sel = keys.get(Key("sel", slot));
  s.date = keys.get(Key("date", slot));
  return s;
}

SlotChoice ChooseSlot(const MemorizedKeys& keys, std::string_view zip_name, std::string_view now) {
  SlotChoice c;
  for (int n = 1; n <= kMemorizedSlots; ++n) {
    // The zip's own slot wins first; if the name is stored twice, the lowest slot is taken.
    if (keys.get(Key("zfile", n)) == zip_name) {
      c.slot = n;
      c.reused = true;
      return c;
    }
  }
  for (int n = 1; n <= kMemorizedSlots; ++n) {
    if (keys.get(Key("zfile", n)).empty()) {
      c.slot = n;
      return c;
    }
  }
  // Only dates earlier than now can win, and the strict < keeps the lowest slot among equal dates;
  // with none earlier, slot 1 stays.
  std::string earliest(now);
  c.slot = 1;
  for (int n = 1; n <= kMemorizedSlots; ++n) {
    std::string date = keys.get(Key("date", n));
    if (date < earliest) {
      earliest = date;
      c.slot = n;
    }
  }
  c.replaced = true;
  c.replaced_name = keys.get(Key("zfile", c.slot));
  return c;
}

SlotChoice MemorizeTransaction(const MemorizedKeys& keys, const MemorizedSlot& values, std::string_view now) {
  SlotChoice c = ChooseSlot(keys, values.zfile, now);
  keys.put(Key("zfile", c.slot), values.zfile);
  keys.put(Key("zipdir", c.slot), values.zipdir);
  keys.put(Key("workdir", c.slot), values.workdir);
  keys.put(Key("sel", c.slot), values.sel);
  keys.put(Key("date", c.slot), std::string(now));
  return c;
}

void PurgeStaleTransactions(const MemorizedKeys& keys, bool convert_lists,
                            const std::function<bool(const std::string& path)>& fixed_disk,
                            const std::function<bool(const std::string& path)>& exists) {
  for (int n = 1; n <= kMemorizedSlots; ++n) {
    std::string zfile = keys.get(Key("zfile", n));
    if (zfile.empty()) continue;
    std::string full = JoinPath(keys.get(Key("zipdir", n)), zfile);
    std::string lower = ToLowerAscii(full);
    // Diskettes (a:, b:), removable and network drives are kept unchecked.
    if (lower.empty() || lower[0] <= 'b' || lower[0] > 'z' || !fixed_disk(lower)) continue;
    if (!exists(full)) {
      // Only zfile is cleared, which frees the slot; its other keys stay until MemorizeTransaction
      // overwrites them.
      keys.put(Key("zfile", n), "");
      continue;
    }
    if (convert_lists) {
      std::string sel = keys.get(Key("sel", n));
      std::string converted = sel;
      std::replace(converted.begin(), converted.end(), ' ', '|');
      // The key is written back only when a blank was actually replaced.
      if (converted != sel) keys.put(Key("sel", n), converted);
    }
  }
}

std::vector<MemorizedSlot> MenuSlots(const MemorizedKeys& keys) {
  std::vector<MemorizedSlot> slots;
  for (int n = 1; n <= kMemorizedSlots; ++n) {
    MemorizedSlot s;
    s.slot = n;
    s.zfile = keys.get(Key("zfile", n));
    if (!s.zfile.empty()) slots.push_back(std::move(s));
  }
  // Equal names fall back to slot order, so the menu order does not depend on the sort.
  std::stable_sort(slots.begin(), slots.end(), [](const MemorizedSlot& a, const MemorizedSlot& b) {
    std::string ka = ToLowerAscii(a.zfile), kb = ToLowerAscii(b.zfile);
    if (ka != kb) return ka < kb;
    return a.slot < b.slot;
  });
  return slots;
}

std::string DetailsText(const MemorizedSlot& slot) {
  std::string head = "ZIP FILE: " + slot.zipdir + "\\" + slot.zfile + "\n\nWORK DIR: " + slot.workdir + "\n\nFILES:\n";
  const std::string tail = "\n\n       DO YOU WANT TO DELETE THIS TRANSACTION?";
  // room is 999,900; for example, with head and tail at 150 characters, sel is cut to 999,750.
  size_t room = kDetailsBuffer - kDetailsReserve;
  size_t fixed = head.size() + tail.size();
  std::string sel = slot.sel;
  if (fixed >= room)
    sel.clear();
  else if (sel.size() > room - fixed)
    sel.resize(room - fixed);
  return head + sel + tail;
}

}  // namespace vp::jobs
