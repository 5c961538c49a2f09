/*
 * Cuts a source into headerless numbered parts and checks and joins them again, all through one
 * caller-owned buffer grown to kChunk. SplitFile reads chunk by chunk and gets each part from
 * hooks.open_part only when bytes are waiting for it. For a merge, CheckComponents builds the part
 * list from the first component's name by CountOn, and AppendFile then copies each part in turn
 * onto one output.
 */
#include "fileops/split_merge.h"

#include <algorithm>
#include <cstdio>

namespace vp::split {

std::string PartName(std::string_view source_name, int number, bool self_assembler) {
  // The name is cut at its first '.', so "my.data.zip" with number 2 gives "my.002".
  std::string name(source_name.substr(0, source_name.find('.')));
  char suffix[16];
  std::snprintf(suffix, sizeof suffix, ".%03d", number);
  name += suffix;
  if (self_assembler && number == 1) name += ".exe";
  return name;
}

std::string CountOn(std::string_view name) {
  std::string next(name);
  if (next.size() < 3) return next;
  const size_t at = next.size() - 3;
  int value = 0;
  for (size_t i = at; i < next.size(); ++i) {
    if (next[i] < '0' || next[i] > '9') return next;
    value = value * 10 + (next[i] - '0');
  }
  if (value == 0) return next;
  // Counted up in place, the carry running across the three digits.
  for (size_t i = next.size(); i-- > at;) {
    if (next[i] != '9') {
      ++next[i];
      break;
    }
    next[i] = '0';
  }
  return next;
}

std::string FirstComponentFor(std::string_view merged) {
  std::string first(merged);
  if (first.size() >= 3) first.replace(first.size() - 3, 3, "001");
  return first;
}

MergedProposal ProposeMergedName(std::string_view first, std::string_view head) {
  MergedProposal p;
  p.name = std::string(first.substr(0, first.find('.')));
  if (head.substr(0, 2) == "PK") {
    p.name += ".zip";
  } else if (head.substr(0, 2) == "MZ") {
    p.name += ".exe";
    p.program = true;
  }
  return p;
}

SplitResult SplitFile(zip::File& source, uint64_t part_size, std::vector<char>& buffer, const SplitHooks& hooks) {
  SplitResult r;
  if (buffer.size() < kChunk) buffer.resize(kChunk);
  zip::File part;
  uint64_t in_part = 0, done = 0;
  // Closes the full part before asking for the next one, so r.parts counts parts started,
  // including one whose open fails.
  auto next_part = [&]() -> bool {
    if (part && !part.Close()) {
      r.outcome = Outcome::kWriteFailed;
      return false;
    }
    ++r.parts;
    std::optional<zip::File> opened = hooks.open_part(r.parts);
    if (!opened) {
      r.outcome = Outcome::kCancelled;
      return false;
    }
    if (!*opened) {
      r.outcome = Outcome::kPartNotMade;
      return false;
    }
    part = std::move(*opened);
    in_part = 0;
    return true;
  };
  for (;;) {
    size_t n = source.Read(buffer.data(), kChunk);
    if (n == 0) {
      if (std::ferror(source.get())) r.outcome = Outcome::kReadFailed;
      break;
    }
    // An empty source still makes no part; a chunk is at most two parts' worth.
    size_t at = 0;
    while (at < n) {
      // A part is opened only when bytes wait for it, so a source whose size is a multiple of
      // part_size makes no empty last part.
      if (!part || in_part == part_size) {
        if (!next_part()) return r;
      }
      // With part_size 1,001,000, the first chunk fills 1,000,000 bytes of part 1, and the next
      // chunk puts 1,000 bytes there and 999,000 in part 2.
      size_t take = size_t(std::min<uint64_t>(n - at, part_size - in_part));
      if (!part.Write(buffer.data() + at, take)) {
        r.outcome = Outcome::kWriteFailed;
        return r;
      }
      at += take;
      in_part += take;
      done += take;
    }
    // The hook runs once per chunk read, with the running total of bytes.
    if (hooks.after_write && hooks.after_write(done)) {
      r.outcome = Outcome::kCancelled;
      return r;
    }
  }
  // A failed close is reported only when no earlier outcome was set.
  if (part && !part.Close() && r.outcome == Outcome::kDone) r.outcome = Outcome::kWriteFailed;
  return r;
}

CopyStatus AppendFile(zip::File& in, zip::File& out, std::vector<char>& buffer,
                      const std::function<bool(uint64_t done)>& after_write, uint64_t& copied) {
  if (buffer.size() < kChunk) buffer.resize(kChunk);
  copied = 0;
  for (;;) {
    size_t n = in.Read(buffer.data(), kChunk);
    // A zero read is the end of the data unless the stream's error flag is set.
    if (n == 0) return std::ferror(in.get()) ? CopyStatus::kReadFailed : CopyStatus::kDone;
    if (!out.Write(buffer.data(), n)) return CopyStatus::kWriteFailed;
    copied += n;
    if (after_write && after_write(copied)) return CopyStatus::kCancelled;
  }
}

ComponentCheck CheckComponents(std::string_view first,
                               const std::function<std::optional<uint64_t>(const std::string&)>& size_of) {
  ComponentCheck c;
  std::string name(first);
  // The first component's size is the full part size that every later part is compared with.
  std::optional<uint64_t> part_size = size_of(name);
  if (!part_size) {
    c.missing = name;
    return c;
  }
  for (;;) {
    std::optional<uint64_t> size = size_of(name);
    if (!size) break;
    c.names.push_back(name);
    // A part of another size is kept in the list and ends it.
    if (*size != *part_size) return c;
    std::string next = CountOn(name);
    if (next == name) return c;
    name = std::move(next);
  }
  // `name` is absent.  A part further on means this one was lost; none means the parts ended on a
  // whole part.
  std::string later = name;
  // Looks up to three numbers past the absent part: with 001 and 002 present, 003 absent and 005
  // present, missing is the 003 name.
  for (int look = 0; look < 3; ++look) {
    std::string next = CountOn(later);
    if (next == later) break;
    later = std::move(next);
    if (size_of(later)) {
      c.missing = name;
      return c;
    }
  }
  return c;
}

}  // namespace vp::split
