// A self-assembling first part: checks that the parts beside it hold the whole zip, then writes the
// zip (the bytes after this program's image, then the other parts whole) as "<base>.zip".
#include <atomic>
#include <string>
#include <vector>

#include "core/text.h"
#include "fileops/split_merge.h"
#include "platform/win32/text.h"
#include "tools/progress_window_win.h"
#include "tools/sfx/sfx_win.h"
#include "zip/file_io.h"
#include "zip/job.h"

namespace vp::sfx {
namespace {

std::optional<uint64_t> SizeOf(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA a;
  if (!GetFileAttributesExW(Wide(path).c_str(), GetFileExInfoStandard, &a) ||
      (a.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return std::nullopt;
  return (uint64_t(a.nFileSizeHigh) << 32) | a.nFileSizeLow;
}

// Whether the last 64 KiB (and an end record) of the file hold a zip's end-record signature.  A
// joined set of full-size parts can only be a whole zip when its last part has one.
bool TailHasEndRecord(const std::string& path, uint64_t size) {
  constexpr uint64_t kTail = 65536 + 22;
  zip::File f = zip::File::Open(path, "rb");
  const uint64_t from = size > kTail ? size - kTail : 0;
  if (!f || !f.Seek(from)) return true;  // unreadable: let the full check say so
  std::string tail(size_t(size - from), '\0');
  tail.resize(f.Read(tail.data(), tail.size()));
  return tail.find(std::string_view("PK\x05\x06", 4)) != std::string::npos;
}

std::vector<JoinedSource::Piece> Pieces(const std::string& folder, const std::vector<std::string>& names,
                                        uint64_t image_end) {
  std::vector<JoinedSource::Piece> pieces;
  for (const std::string& n : names) pieces.push_back({folder + n, pieces.empty() ? image_end : 0});
  return pieces;
}

std::string PartsProblem(const PartsCheck& c) {
  if (!c.missing.empty()) return "Part " + c.missing + " is missing.";
  if (!c.too_large.empty()) return "Part " + c.too_large + " is larger than the first part.";
  return "The parts do not hold a complete zip archive.";
}

enum class Written { kDone, kCancelled, kReadFailed, kWriteFailed };

// Copies the pieces into `out`, reporting the bytes done to `state`.
Written WritePieces(const std::vector<JoinedSource::Piece>& pieces, uint64_t total, zip::File& out,
                    tools::ProgressState& state, std::atomic<bool>& cancel) {
  std::vector<char> buffer;
  uint64_t before = 0;
  for (const JoinedSource::Piece& p : pieces) {
    zip::File in = zip::File::Open(p.path, "rb");
    if (!in || !in.Seek(p.from)) return Written::kReadFailed;
    {
      std::lock_guard lk(state.mu);
      state.item = NameOf(p.path);
    }
    uint64_t copied = 0;
    split::CopyStatus st = split::AppendFile(
        in, out, buffer,
        [&](uint64_t done) {
          std::lock_guard lk(state.mu);
          state.done = before + done;
          state.total = total;
          return cancel.load();
        },
        copied);
    if (st == split::CopyStatus::kCancelled) return Written::kCancelled;
    if (st == split::CopyStatus::kReadFailed) return Written::kReadFailed;
    if (st == split::CopyStatus::kWriteFailed) return Written::kWriteFailed;
    before += copied;
  }
  return Written::kDone;
}

}  // namespace

std::optional<std::string> AssembleParts(const Session& s, uint64_t image_end, int& code) {
  const size_t slash = s.program.find_last_of("\\/");
  const std::string folder = s.program.substr(0, slash + 1);
  const std::string first = s.program.substr(slash + 1);
  PartsCheck c = CheckParts(
      first, [&](const std::string& name) { return SizeOf(folder + name); },
      [&](const std::vector<std::string>& names) {
        // Reading every part's directory again for each part added would take time that grows
        // with the square of the parts; a full-size last part without an end record is no end.
        if (names.size() > 1) {
          const std::optional<uint64_t> size = SizeOf(folder + names.back());
          if (size && size == SizeOf(s.program) && !TailHasEndRecord(folder + names.back(), *size)) return false;
        }
        auto joined = JoinedSource::Open(Pieces(folder, names, image_end));
        return joined && HoldsCompleteZip(*joined);
      });
  if (!c.complete) {
    Tell(s, PartsProblem(c) + "\n\nNothing was written.", MB_ICONSTOP);
    code = zip::kExitBadArchive;
    return std::nullopt;
  }

  const std::string target = folder + *AssemblerBase(first) + ".zip";
  if (SizeOf(target) && !s.options.at_once &&
      Tell(s, "Replace the existing file?\n\n" + target, MB_YESNO | MB_ICONQUESTION) != IDYES) {
    code = zip::kExitCancelled;
    return std::nullopt;
  }
  const std::vector<JoinedSource::Piece> pieces = Pieces(folder, c.names, image_end);
  uint64_t total = 0;
  if (auto joined = JoinedSource::Open(pieces)) total = joined->Size();
  zip::File out = zip::File::Open(target, "wb");
  if (!out) {
    Tell(s, "Unable to create " + target + ".", MB_ICONSTOP);
    code = zip::kExitIo;
    return std::nullopt;
  }
  tools::ProgressState state;
  std::atomic<bool> cancel{false};
  std::atomic<HWND> owner{nullptr};
  Written w = Written::kDone;
  tools::RunWithProgressWindow(L"Joining parts", state, cancel, owner, [&] {
    w = WritePieces(pieces, total, out, state, cancel);
    return 0;
  });
  if (!out.Close() && w == Written::kDone) w = Written::kWriteFailed;
  if (w == Written::kDone) return target;

  // A zip cut short must not stay behind looking like a whole one.
  DeleteFileW(Wide(target).c_str());
  if (w == Written::kCancelled) {
    Tell(s, "Joining the parts was cancelled; nothing was kept.", MB_ICONINFORMATION);
    code = zip::kExitCancelled;
  } else if (w == Written::kReadFailed) {
    Tell(s, "Unable to read the parts.  " + target + " was not made.", MB_ICONSTOP);
    code = zip::kExitIo;
  } else {
    Tell(s, "Unable to write " + target + ".  Is the disk full?", MB_ICONSTOP);
    code = zip::kExitIo;
  }
  return std::nullopt;
}

}  // namespace vp::sfx
