#pragma once
// Memorized transactions: the last zip jobs, one per zip name, kept in section [Memorized] of
// vpwin.ini as zfile<n>, zipdir<n>, workdir<n>, sel<n> and date<n> for slots 1 to 20.  The rules
// here work on any key store, so they can be tested without a profile file.
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vp::jobs {

inline constexpr int kMemorizedSlots = 20;
inline constexpr const char* kMemorizedSection = "Memorized";
// Menu ids: 4000 is the explanation, 4000 + slot replays a slot.
inline constexpr int kMemorizedMenuBase = 4000;
inline constexpr int kMemorizedMenuLast = 4098;
// The details message is built in the argument buffer, leaving this much of it free.
inline constexpr size_t kDetailsBuffer = 1'000'000;
inline constexpr size_t kDetailsReserve = 100;

extern const char kMemorizedHelpText[];

// Reads a key of the section ("" when missing) and writes one.
struct MemorizedKeys {
  std::function<std::string(const std::string& key)> get;
  std::function<void(const std::string& key, const std::string& value)> put;
};

struct MemorizedSlot {
  int slot = 0;
  std::string zfile, zipdir, workdir, sel, date;
};

// "YYYY MM/DD HH:MM:SS": plain text order is time order.
std::string MemorizedDate(const std::tm& t);

MemorizedSlot ReadSlot(const MemorizedKeys& keys, int slot);

struct SlotChoice {
  int slot = 1;
  bool reused = false;    // the zip already had this slot: the menu stays as it is
  bool replaced = false;  // an older transaction gave way: its menu item goes
  std::string replaced_name;
};

// The slot a transaction for `zip_name` goes to (see MemorizeTransaction).
SlotChoice ChooseSlot(const MemorizedKeys& keys, std::string_view zip_name, std::string_view now);

// Writes the five keys of a transaction: the zip's own slot when it has one, else the first
// free slot, else the slot with the earliest date before `now` (slot 1 when none is earlier).
SlotChoice MemorizeTransaction(const MemorizedKeys& keys, const MemorizedSlot& values, std::string_view now);

// Start-up: frees the slots of zips on fixed disks that no longer exist, and on the first run of
// this version turns the blanks of older "sel" lists into '|'.  `fixed_disk` is asked with the
// lower-cased full path; `exists` with the full path as stored.
void PurgeStaleTransactions(const MemorizedKeys& keys, bool convert_lists,
                            const std::function<bool(const std::string& path)>& fixed_disk,
                            const std::function<bool(const std::string& path)>& exists);

// The slots in use in menu order: by zip name, case ignored, then by slot.
std::vector<MemorizedSlot> MenuSlots(const MemorizedKeys& keys);

// "ZIP FILE: ..." with the question whether to delete the transaction; the file list is cut so
// the text fits the argument buffer with room to spare.
std::string DetailsText(const MemorizedSlot& slot);

}  // namespace vp::jobs
