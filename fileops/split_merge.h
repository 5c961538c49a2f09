#pragma once
// Cutting a file into numbered parts and joining them again.  The parts carry no header: joined
// in order they give the file back.  The window side supplies the prompts (new media, cancel)
// through callbacks; the copying is done here, in 1,000,000-byte chunks through one buffer.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zip/file_io.h"

namespace vp::split {

inline constexpr size_t kChunk = 1'000'000;
// Part sizes are given in units of 1000 bytes; a part must be larger than a chunk.
inline constexpr uint64_t kMinPartUnits = 1001;

// "data.zip", 3 -> "data.003"; with the self-assembler the first part is "data.001.exe".
std::string PartName(std::string_view source_name, int number, bool self_assembler);
// The next component of a merge: the last three characters counted up by one with carry
// ("data.009" -> "data.010"); a name not ending in three digits, or ending in "000", stays.
std::string CountOn(std::string_view name);
// The first component of merged file `merged`: its last three characters replaced by "001".
std::string FirstComponentFor(std::string_view merged);

struct MergedProposal {
  std::string name;
  bool program = false;  // the parts hold a program ("MZ"): copy mode shows it on the left
};
// The merged name offered for first component `first` whose data starts with `head`: the name cut
// at its first '.', with ".zip" for "PK" and ".exe" for "MZ".
MergedProposal ProposeMergedName(std::string_view first, std::string_view head);

enum class Outcome {
  kDone,
  kCancelled,    // the cancel flag, or a prompt answered Cancel
  kPartNotMade,  // the part could not be created (its name in `part`)
  kWriteFailed,  // a write to the part failed: disk full (its name in `part`)
  kReadFailed,   // the source could not be read
};

struct SplitResult {
  Outcome outcome = Outcome::kDone;
  int parts = 0;     // parts started
  std::string part;  // the part in question
};

struct SplitHooks {
  // Opens part `number` for writing; an empty File ends the split (the caller has said why);
  // nullopt means the user cancelled.
  std::function<std::optional<zip::File>(int number)> open_part;
  // After every write, with the bytes done; true stops the split.
  std::function<bool(uint64_t done)> after_write;
};

// Copies `source` into parts of `part_size` bytes; every part but the last has exactly that size.
SplitResult SplitFile(zip::File& source, uint64_t part_size, std::vector<char>& buffer, const SplitHooks& hooks);

enum class CopyStatus { kDone, kCancelled, kReadFailed, kWriteFailed };
// Appends all of `in` to `out`; `after_write` gets the bytes of this component done and returns
// true to stop.  `copied` receives the bytes written.
CopyStatus AppendFile(zip::File& in, zip::File& out, std::vector<char>& buffer,
                      const std::function<bool(uint64_t done)>& after_write, uint64_t& copied);

// What a merge of the components found on disk would use, checked before anything is written.
struct ComponentCheck {
  std::vector<std::string> names;  // in order, each one present
  std::string missing;             // the first part that should be there and is not
};
// Counts on from `first` while the parts exist and have the first part's size; the first shorter
// part is the last.  A gap (a later part present while one before it is missing) names the
// missing part.  `size_of` gives a part's size, nullopt when it does not exist.
ComponentCheck CheckComponents(std::string_view first,
                               const std::function<std::optional<uint64_t>(const std::string&)>& size_of);

}  // namespace vp::split
