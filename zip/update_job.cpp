/*
 * Creates or updates an archive. Plan decides, for each old entry, whether it is copied or
 * replaced, and which new sources are appended; Run then writes that plan in order to a temporary
 * file through ArchiveWriter. Worker threads claim file items up to 256 plan positions ahead of
 * the writer. They read, compress and encrypt files of up to 16 MiB into per-item slots within a
 * shared memory budget, while the writer waits on each slot in turn. Larger files are deflated in
 * chunks by the writer itself. The original archive is replaced only after Finish, the optional
 * test and Commit succeed.
 */
#include "zip/update_job.h"
#include "zip/u8path.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "zip/archive_copy.h"
#include "zip/archive_writer.h"
#include "zip/chunked_deflate.h"
#include "zip/crc32.h"
#include "zip/deflater.h"
#include "zip/directory.h"
#include "zip/dos_time.h"
#include "zip/file_io.h"
#include "zip/le.h"
#include "zip/source_files.h"

namespace fs = std::filesystem;

namespace vp::zip {
namespace {

// Files up to this size are read and compressed whole by the worker threads; the writer reads
// larger ones and has them deflated in chunks on every processor, in bounded memory.
constexpr uint64_t kWholeLimit = uint64_t(16) << 20;
// Whole files in flight: their input and output buffers together.
constexpr uint64_t kInFlightBudget = uint64_t(160) << 20;
// Workers claim no item 256 or more plan positions past write_pos_, which bounds how many filled
// slots wait for the writer.
constexpr size_t kWindow = 256;
// Progress steps within one file, so that a large file moves the bar as it goes.
constexpr uint64_t kSteps = 1000;

#ifdef _WIN32
// Only ASCII letters are folded, so "A.TXT" and "a.txt" are the same entry on Windows but distinct
// elsewhere.
std::string NameKey(const std::string& s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = char(c + 32);
  return r;
}
#else
const std::string& NameKey(const std::string& s) {
  return s;
}
#endif

uint32_t PackedDos(int64_t t) {
  uint16_t d, tm;
  UnixToDos(t, d, tm);
  return (uint32_t(d) << 16) | tm;
}

// What goes into the new archive, in order.
struct PlanItem {
  int entry = -1;   // existing entry to copy, or to fall back to when its file cannot be read
  int source = -1;  // file or folder to add
};

// Filled by a worker in a local Slot and moved into slots_ under mu_; the writer moves it out
// again once ready is set. stream means the file is over kWholeLimit and the writer must read it
// itself.
struct Slot {
  bool ready = false;
  bool stream = false;
  std::string error;
  std::vector<uint8_t> input;
  CompressedData comp;
  uint64_t size = 0;
  uint64_t cost = 0;                    // what it holds of the in-flight budget
  std::string enc_header, enc_trailer;  // around the (then encrypted) data
  int64_t mtime = 0;
  uint32_t mode = 0;
};

// Percentage saved, clamped to 0 when the output is larger; for example, 1000 bytes compressed to
// 250 gives "75%".
std::string Percent(uint64_t size, uint64_t csize) {
  if (size == 0) return "0%";
  int64_t pct = int64_t((size - std::min(size, csize)) * 100 / size);
  return std::to_string(pct) + "%";
}

// Samples spread over a large file decide whether deflating it is worth it: it is stored only
// when every one resists compression, so a file that is partly compressible is still deflated.
bool LooksIncompressibleFile(File& f, uint64_t size) {
  // Samples are taken at the start, the quarter, the half, and 256 KiB before the end (or at 0 for
  // a short file); a failed seek samples zero bytes.
  constexpr size_t kSample = 64 * 1024;
  BufferCompressor probe(1);
  std::vector<uint8_t> sample(kSample);
  for (uint64_t at : {uint64_t(0), size / 4, size / 2, size - std::min<uint64_t>(size, 4 * kSample)}) {
    size_t got = f.Seek(at) ? f.Read(sample.data(), sample.size()) : 0;
    if (!probe.LooksIncompressible(sample.data(), got)) return false;
  }
  return true;
}

// A folder gets Unix mode 040755 in the high half and the DOS directory bit 0x10. A file gets a
// regular-file mode with its permissions, or 0644 when it has none, plus the DOS read-only bit
// when the owner cannot write; mode 0444 sets that bit. Comments are cut at 0xFFFF bytes, the most
// that a 16-bit length field can hold.
WriteInfo BaseInfo(const SourceFile& s, int64_t mtime, uint32_t mode, const UpdateOptions& o) {
  WriteInfo wi;
  wi.name = s.entry_name;
  UnixToDos(mtime, wi.dos_date, wi.dos_time);
  wi.extra = TimestampExtra(mtime);
  if (s.is_folder) {
    wi.external_attr = (040755u << 16) | 0x10;
  } else {
    uint32_t perm = (mode & 0777) ? (mode & 0777) : 0644;
    wi.external_attr = ((0100000u | perm) << 16) | ((perm & 0200) ? 0 : 1);
    if (o.descriptions)
      if (auto c = o.descriptions->CommentFor(s.entry_name)) wi.comment = c->substr(0, 0xFFFF);
  }
  return wi;
}

// Writer and workers share mu_, the two condition variables, slots_, next_claim_, write_pos_,
// in_flight_ and stop_; the other members are set by Plan before any thread starts.
class Updater {
 public:
  Updater(const UpdateOptions& o, const JobEvents& ev) : o_(o), ev_(ev) {}
  JobResult Run();

 private:
  bool Plan(JobResult& res);
  void Worker();
  void ProcessFile(size_t plan_index, Slot& slot, BufferCompressor& comp);
  bool Encrypting() const { return o_.password && o_.encryption != Encryption::kNone; }
  std::unique_ptr<EntryEncryptor> NewEncryptor(uint8_t check_byte) const {
    return EntryEncryptor::Create(o_.encryption, *o_.password, check_byte);
  }
  bool WriteAdded(const PlanItem& p, Slot& slot, ArchiveWriter& w, JobResult& res);
  bool WriteStreamed(size_t plan_index, const SourceFile& s, ArchiveWriter& w, JobResult& res);
  bool WriteFolder(const SourceFile& s, ArchiveWriter& w);

  const UpdateOptions& o_;
  const JobEvents& ev_;
  std::unique_ptr<FileSource> old_src_;
  Archive old_;
  std::vector<SourceFile> sources_;
  std::vector<PlanItem> plan_;
  std::vector<char> replacing_;

  std::mutex mu_;
  std::condition_variable cv_work_, cv_done_;
  std::vector<Slot> slots_;
  // next_claim_ is the next plan index that a worker will consider; write_pos_ is the first index
  // the writer has not finished.
  size_t next_claim_ = 0, write_pos_ = 0;
  // The sum of the costs of the slots that have been read but not yet written, held against
  // kInFlightBudget.
  uint64_t in_flight_ = 0;
  bool stop_ = false;
};

bool Updater::Plan(JobResult& res) {
  std::error_code ec;
  fs::path zp = U8Path(o_.zip_path);
  // A missing or empty file starts a new archive with no old entries.
  if (fs::exists(zp, ec) && fs::file_size(zp, ec) > 0) {
    if (IsReadOnlyFile(o_.zip_path)) {
      res = {kExitIo, o_.zip_path + ": the zip file is read-only"};
      return false;
    }
    old_src_ = FileSource::Open(o_.zip_path);
    if (!old_src_) {
      res = {kExitIo, "cannot open " + o_.zip_path};
      return false;
    }
    ReadResult rr = ReadArchive(*old_src_);
    if (rr.status != ReadStatus::kOk) {
      res = {kExitBadArchive, o_.zip_path + ": zip file structure invalid (" + rr.message + "); try -FF to repair it"};
      return false;
    }
    old_ = std::move(rr.archive);
  }
  std::unordered_map<std::string, int> index;
  // On duplicate names, the first entry keeps the key.
  for (size_t i = 0; i < old_.entries.size(); ++i) index.emplace(NameKey(old_.entries[i].name), int(i));

  SourceOptions so;
  so.base_dir = o_.base_dir;
  so.folder_in_zip = o_.folder_in_zip;
  so.recurse = o_.recurse;
  so.junk_paths = o_.junk_paths;
  so.folder_entries = !o_.no_folder_entries;
  if (o_.names.empty() && (o_.freshen || o_.update)) {
    // Refresh every entry from the file of the same name (or base name with -j).
    for (const Entry& e : old_.entries) {
      if (e.IsFolder()) continue;
      // When there is no '/', rfind gives npos and npos + 1 wraps to 0, so the whole name is kept.
      std::string rel = o_.junk_paths ? e.name.substr(e.name.rfind('/') + 1) : e.name;
      std::string path = DiskPath(o_.base_dir, rel);
      if (fs::is_regular_file(U8Path(path), ec)) sources_.push_back({path, e.name, false});
    }
  } else {
    for (const std::string& n : o_.names) {
      if (!CollectSources(n, so, sources_)) {
        ev_.Warn("name not matched: " + n);
        Worsen(res.code, kExitWarning);
      }
    }
    if (o_.junk_paths && (o_.freshen || o_.update)) {
      // -fj / -uj: a file refreshes every entry with its base name, whatever the entry's folder.
      std::vector<SourceFile> mapped;
      for (const SourceFile& s : sources_) {
        bool hit = false;
        for (const Entry& e : old_.entries) {
          if (e.IsFolder()) continue;
          std::string base = e.name.substr(e.name.rfind('/') + 1);
          // Example: a disk file "x.c" matches the entries "a/x.c" and "b/x.c", and both are
          // refreshed from it.
          if (NameKey(base) == NameKey(s.entry_name)) {
            mapped.push_back({s.path, e.name, false});
            hit = true;
          }
        }
        if (!hit) mapped.push_back(s);
      }
      sources_ = std::move(mapped);
    }
  }

  std::vector<int> source_for_entry(old_.entries.size(), -1);
  std::vector<int> added;
  std::unordered_map<std::string, int> seen;
  bool any_change = false;
  for (size_t si = 0; si < sources_.size(); ++si) {
    const SourceFile& s = sources_[si];
    // When two sources give the same entry name, only the first is used.
    if (!seen.emplace(NameKey(s.entry_name), int(si)).second) continue;
    auto it = index.find(NameKey(s.entry_name));
    if (it != index.end()) {
      const Entry& e = old_.entries[it->second];
      if (s.is_folder) continue;  // an existing folder entry stays as it is
      if (o_.freshen || o_.update) {
        int64_t mt;
        if (!PathModTime(s.path, mt)) continue;
        // An entry is replaced only when the file is newer at DOS resolution (two seconds); a file
        // whose time cannot be read is skipped.
        uint32_t entry_time = (uint32_t(e.dos_date) << 16) | e.dos_time;
        if (PackedDos(mt) <= entry_time) continue;
      }
      source_for_entry[it->second] = int(si);
      any_change = true;
    } else if (!o_.freshen) {
      added.push_back(int(si));
      any_change = true;
    }
  }
  // Both outcomes make Run return without writing anything. Only a run that found no sources for
  // the names it was given is an error; otherwise the message is reported and the exit code is
  // left as it was.
  if (!any_change) {
    if (sources_.empty() && !(o_.names.empty() && (o_.freshen || o_.update))) {
      res = {kExitNothingToDo, "nothing to do for " + o_.zip_path};
      return false;
    }
    res.message = "nothing to update in " + o_.zip_path;
    ev_.Info(res.message);
    return false;
  }
  // Old entries keep their order, and additions follow in source order.
  for (size_t i = 0; i < old_.entries.size(); ++i) plan_.push_back({int(i), source_for_entry[i]});
  for (int si : added) plan_.push_back({-1, si});
  return true;
}

void Updater::ProcessFile(size_t plan_index, Slot& slot, BufferCompressor& comp) {
  const SourceFile& s = sources_[plan_[plan_index].source];
  File f = File::Open(s.path, "rb");
  // Errors go into the slot, so that the writer can warn and, for a replaced entry, copy the old
  // data instead.
  if (!f || !f.Stat(slot.size, slot.mtime, slot.mode)) {
    slot.error = "cannot open " + s.path;
    return;
  }
  if (slot.size > kWholeLimit) {
    slot.stream = true;
    return;
  }
  {
    std::unique_lock lk(mu_);
    slot.cost = 2 * slot.size;
    cv_work_.wait(lk, [&] { return stop_ || plan_index == write_pos_ || in_flight_ + slot.cost <= kInFlightBudget; });
    in_flight_ += slot.cost;
  }
  slot.input.resize(size_t(slot.size));
  size_t got = slot.size ? f.Read(slot.input.data(), slot.input.size()) : 0;
  if (got != slot.size) {
    slot.error = "cannot read " + s.path;
    return;
  }
  comp.Compress(slot.input.data(), slot.input.size(), slot.comp);
  if (Encrypting()) {
    // Encrypted on this worker, like the compression, so the writer only copies.
    auto enc = NewEncryptor(uint8_t(slot.comp.crc >> 24));
    if (!enc) {
      slot.error = "cannot get random bytes from the system to encrypt " + s.path;
      return;
    }
    // Stored data is encrypted in place, in the input buffer that WriteAdded writes.
    std::vector<uint8_t>& data = slot.comp.method == kMethodDeflated ? slot.comp.deflated : slot.input;
    enc->Encrypt(data.data(), data.size());
    slot.enc_header = enc->header();
    slot.enc_trailer = enc->Trailer();
  }
}

void Updater::Worker() {
  BufferCompressor comp(o_.level);
  for (;;) {
    size_t i;
    {
      std::unique_lock lk(mu_);
      for (;;) {
        // Folders and copied entries are skipped, because the writer handles them without a slot.
        while (next_claim_ < plan_.size() &&
               (plan_[next_claim_].source < 0 || sources_[plan_[next_claim_].source].is_folder))
          ++next_claim_;
        if (stop_ || next_claim_ >= plan_.size()) return;
        // Waits for write_pos_ to move on; Run notifies cv_work_ after each item.
        if (next_claim_ < write_pos_ + kWindow) break;
        cv_work_.wait(lk);
      }
      i = next_claim_++;
    }
    Slot local;
    // After cancellation the slot is still marked ready, so a writer waiting on it wakes up.
    if (!ev_.Cancelled()) ProcessFile(i, local, comp);
    {
      std::lock_guard lk(mu_);
      slots_[i] = std::move(local);
      slots_[i].ready = true;
    }
    cv_done_.notify_all();
  }
}

bool Updater::WriteFolder(const SourceFile& s, ArchiveWriter& w) {
  int64_t mt = 0;
  // A folder whose time cannot be read is given time 0.
  PathModTime(s.path, mt);
  WriteInfo wi = BaseInfo(s, mt, 0, o_);
  wi.local_offset = w.Offset();
  if (!w.Write(LocalHeaderBytes(wi))) return false;
  w.AddCentral(CentralHeaderBytes(wi));
  ev_.Info("  adding: " + s.entry_name + " (stored 0%)");
  return true;
}

bool Updater::WriteAdded(const PlanItem& p, Slot& slot, ArchiveWriter& w, JobResult& res) {
  const SourceFile& s = sources_[p.source];
  WriteInfo wi = BaseInfo(s, slot.mtime, slot.mode, o_);
  wi.method = slot.comp.method;
  wi.crc = slot.comp.crc;
  wi.size = slot.size;
  const bool deflated = slot.comp.method == kMethodDeflated;
  wi.compressed_size = deflated ? slot.comp.deflated.size() : slot.size;
  wi.local_offset = w.Offset();
  if (Encrypting()) {
    // The sizes in the headers include the encryption header and trailer around the data.
    wi.compressed_size += slot.enc_header.size() + slot.enc_trailer.size();
    DescribeEncryption(o_.encryption, wi);
  }
  if (!w.Write(LocalHeaderBytes(wi))) return false;
  if (!w.Write(slot.enc_header)) return false;
  if (deflated ? !w.Write(slot.comp.deflated.data(), slot.comp.deflated.size())
               : !w.Write(slot.input.data(), slot.input.size()))
    return false;
  if (!w.Write(slot.enc_trailer)) return false;
  w.AddCentral(CentralHeaderBytes(wi));
  ev_.Info(std::string(p.entry >= 0 ? "updating: " : "  adding: ") + s.entry_name +
           (deflated ? " (deflated " + Percent(wi.size, wi.compressed_size) + ")" : " (stored 0%)"));
  return true;
}

bool Updater::WriteStreamed(size_t plan_index, const SourceFile& s, ArchiveWriter& w, JobResult& res) {
  File f = File::Open(s.path, "rb");
  uint64_t size;
  int64_t mtime;
  uint32_t mode;
  if (!f || !f.Stat(size, mtime, mode)) {
    ev_.Warn("cannot open " + s.path);
    Worsen(res.code, kExitWarning);
    return true;
  }
  WriteInfo base = BaseInfo(s, mtime, mode, o_);
  base.local_zip64 = size > 0xFFF00000ull;
  base.size = size;
  const uint64_t header_at = w.Offset();
  base.local_offset = header_at;
  const bool encrypt = Encrypting();
  const Encryption kind = encrypt ? o_.encryption : Encryption::kNone;
  // ZipCrypto's check byte must be known before the data: without the CRC it is the time's.
  if (kind == Encryption::kZipCrypto) base.flags |= kFlagDescriptor;
  // The record for a method; the AES block keeps the header's length whatever the method.
  auto info_for = [&](uint16_t method) {
    WriteInfo x = base;
    x.method = method;
    DescribeEncryption(kind, x);
    return x;
  };
  WriteInfo wi = info_for(kMethodDeflated);
  std::string header = LocalHeaderBytes(wi);
  if (!w.Write(header)) return false;
  const uint64_t data_at = w.Offset();
  // Level 0, or every sample resisting compression, means the file is stored.
  bool store = o_.level == 0 || LooksIncompressibleFile(f, size);
  // Encryption is one more streaming step between the compressor and the writer.
  std::unique_ptr<EntryEncryptor> enc;
  std::vector<uint8_t> ebuf;
  auto start_encryption = [&]() -> bool {
    if (!encrypt) return true;
    // With no CRC known in advance, the high byte of the DOS time is the check byte, which is why
    // ZipCrypto sets the descriptor flag.
    enc = NewEncryptor(uint8_t(base.dos_time >> 8));
    if (!enc) {
      res = {kExitIo, "cannot get random bytes from the system to encrypt " + s.path};
      return false;
    }
    return w.Write(enc->header());
  };
  auto put = [&](const uint8_t* d, size_t n) -> bool {
    // Encrypts a copy in ebuf, so the caller's buffer is left unchanged.
    if (!enc) return w.Write(d, n);
    ebuf.assign(d, d + n);
    enc->Encrypt(ebuf.data(), n);
    return w.Write(ebuf.data(), n);
  };
  uint32_t crc = 0;
  uint64_t in_total = 0, out_total = 0;
  auto cancelled = [&] { return ev_.Cancelled(); };
  // Resets the CRC and totals, so it can run again after a deflate attempt has been rewound.
  auto copy_stored = [&]() -> bool {
    if (!f.Seek(0) || !start_encryption()) return false;
    std::vector<uint8_t> buf(size_t(1) << 20);
    crc = 0;
    in_total = 0;
    for (;;) {
      if (cancelled()) return false;
      size_t n = f.Read(buf.data(), buf.size());
      if (n == 0) break;
      crc = Crc32(crc, buf.data(), n);
      in_total += n;
      if (!put(buf.data(), n)) return false;
    }
    out_total = in_total;
    return !std::ferror(f.get());
  };
  bool ok;
  uint16_t method;
  if (store) {
    ok = copy_stored();
    method = kMethodStored;
  } else {
    if (!f.Seek(0) || !start_encryption()) return false;
    auto read = [&](uint8_t* buf, size_t n) -> size_t {
      size_t r = f.Read(buf, n);
      // A read error returns SIZE_MAX, so the chunked deflater can tell it apart from end of file,
      // which returns 0.
      return (r == 0 && std::ferror(f.get())) ? SIZE_MAX : r;
    };
    // Large files advance the bar within their own step.
    auto progress = [&](uint64_t done) {
      // Example: plan item 3, half read, reports 3500 out of plan_.size() times 1000.
      ev_.Progress(plan_index * kSteps + (size ? std::min(done, size) * kSteps / size : 0), plan_.size() * kSteps,
                   s.entry_name);
    };
    ChunkedDeflateOptions co;
    co.level = o_.level;
    co.threads = o_.threads;
    StreamTotals t;
    ok = DeflateChunked(co, read, put, t, cancelled, progress);
    crc = t.crc;
    in_total = t.in;
    out_total = t.out;
    method = kMethodDeflated;
    // When deflating saved nothing, the data is rewritten stored from data_at, and copy_stored
    // starts a new encryptor with a fresh header.
    if (ok && out_total >= in_total) {
      ok = w.Rewind(data_at) && copy_stored();
      method = kMethodStored;
    }
  }
  if (ok && enc) {
    std::string trailer = enc->Trailer();
    ok = w.Write(trailer);
    // out_total counts only the data passed through put, so the encryption's overhead is added to
    // it here.
    out_total += enc->Overhead();
  }
  if (!ok) return false;
  if (!base.local_zip64 && (in_total >= kMax32 || out_total >= kMax32)) {
    res = {kExitIo, s.path + " grew while it was being zipped"};
    return false;
  }
  base.crc = crc;
  base.size = in_total;
  base.compressed_size = out_total;
  wi = info_for(method);
  // The descriptor carries the CRC, then the compressed size, then the uncompressed size, in
  // 64-bit fields when the local header uses zip64.
  if (base.flags & kFlagDescriptor) {
    std::string dd;
    Put32(dd, kDescriptorSig);
    Put32(dd, wi.crc);
    if (base.local_zip64) {
      Put64(dd, out_total);
      Put64(dd, in_total);
    } else {
      Put32(dd, uint32_t(out_total));
      Put32(dd, uint32_t(in_total));
    }
    if (!w.Write(dd)) return false;
  }
  // wi is rebuilt through info_for so that the patched header has the same length as the
  // placeholder written at header_at.
  if (!w.Patch(header_at, LocalHeaderBytes(wi))) return false;
  w.AddCentral(CentralHeaderBytes(wi));
  ev_.Info("  adding: " + s.entry_name +
           (method == kMethodDeflated ? " (deflated " + Percent(wi.size, wi.compressed_size) + ")" : " (stored 0%)"));
  return true;
}

JobResult Updater::Run() {
  JobResult res;
  if (!Plan(res)) return res;
  ArchiveWriter w;
  if (!w.Open(o_.zip_path)) return {kExitIo, "cannot create a temporary file beside " + o_.zip_path};
  // Bytes before the first entry are copied to the new file unchanged.
  if (old_.prefix_bytes && !CopyPrefix(*old_src_, old_.prefix_bytes, w)) return {kExitIo, "cannot copy " + o_.zip_path};

  slots_.resize(plan_.size());
  unsigned n = o_.threads ? o_.threads : std::max(1u, std::thread::hardware_concurrency());
  std::vector<std::thread> workers;
  // Workers start at once and stay ahead of the writer loop below.
  for (unsigned t = 0; t < n; ++t) workers.emplace_back([this] { Worker(); });
  // Setting stop_ ends both the claim loop and the budget wait in ProcessFile.
  auto stop_workers = [&] {
    {
      std::lock_guard lk(mu_);
      stop_ = true;
    }
    cv_work_.notify_all();
    for (auto& t : workers) t.join();
    workers.clear();
  };

  bool failed = false;
  std::string err;
  for (size_t i = 0; i < plan_.size() && !failed; ++i) {
    const PlanItem& p = plan_[i];
    if (ev_.Cancelled()) break;
    if (p.source < 0) {
      if (!CopyEntry(*old_src_, old_.entries[p.entry], w, err)) {
        res = {kExitBadArchive, err};
        failed = true;
      }
    } else if (sources_[p.source].is_folder) {
      failed = !WriteFolder(sources_[p.source], w);
    } else {
      Slot slot;
      {
        std::unique_lock lk(mu_);
        // Workers may finish out of order; the writer takes the slots strictly in plan order.
        cv_done_.wait(lk, [&] { return slots_[i].ready; });
        slot = std::move(slots_[i]);
      }
      ev_.Progress(i * kSteps, plan_.size() * kSteps, sources_[p.source].entry_name);
      if (!slot.error.empty()) {
        ev_.Warn(slot.error);
        Worsen(res.code, kExitWarning);
        // An unreadable file that replaces an entry keeps the old entry's data; an unreadable new
        // file is only skipped with a warning.
        if (p.entry >= 0 && !CopyEntry(*old_src_, old_.entries[p.entry], w, err)) {
          res = {kExitBadArchive, err};
          failed = true;
        }
      } else if (slot.stream) {
        failed = !WriteStreamed(i, sources_[p.source], w, res);
      } else {
        failed = !WriteAdded(p, slot, w, res);
      }
      std::lock_guard lk(mu_);
      in_flight_ -= slot.cost;
    }
    {
      std::lock_guard lk(mu_);
      // Moving write_pos_ on widens the claim window and frees the next item's budget wait.
      write_pos_ = i + 1;
    }
    cv_work_.notify_all();
  }
  stop_workers();
  if (ev_.Cancelled()) return {kExitCancelled, "cancelled; " + o_.zip_path + " is unchanged"};
  if (failed) {
    // A failure with no specific error code is reported as a failure to write the temporary file.
    if (res.code == kExitOk || res.code == kExitWarning) res = {kExitIo, "cannot write " + w.temp_path()};
    res.message += "; " + o_.zip_path + " is unchanged";
    return res;
  }
  if (!w.Finish(old_.comment)) return {kExitIo, "cannot write " + w.temp_path() + "; " + o_.zip_path + " is unchanged"};
  // Releases the handle on the old archive before the new file is tested and committed over it.
  old_src_.reset();
  if (o_.test_after) {
    JobEvents quiet;
    quiet.cancel = ev_.cancel;
    // The test runs with its own event set, so its per-entry messages are not reported, but it can
    // still be cancelled.
    JobResult t = TestArchive(w.temp_path(), quiet, o_.password ? &*o_.password : nullptr);
    if (t.code != kExitOk)
      return {kExitBadArchive, "test of the new archive failed (" + t.message + "); " + o_.zip_path + " is unchanged"};
    ev_.Info("test of " + o_.zip_path + " OK");
  }
  // Only here is the original replaced by the temporary file.
  if (!w.Commit()) return {kExitIo, "cannot replace " + o_.zip_path + "; it is unchanged"};
  return res;
}

}  // namespace

JobResult UpdateArchive(const UpdateOptions& o, const JobEvents& ev) {
  Updater u(o, ev);
  return u.Run();
}

}  // namespace vp::zip
