/*
 * Runs a bounded pipeline. The calling thread reads chunks into a ring of pieces and keeps the CRC
 * and totals. Workers compress the pieces in queue order, and the caller writes finished pieces
 * strictly in ring order. The stream ends with the final piece or, when the input ends on a chunk
 * boundary, with an empty final block. Everything stops as soon as a read, a write or the cancel
 * check fails.
 */
#include "zip/chunked_deflate.h"

#include <libdeflate.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "zip/crc32.h"
#include "zip/deflate_join.h"
#include "zip/deflater.h"

namespace vp::zip {
namespace {

// Input and output of the chunks in flight stay within this, however many processors there are.
constexpr size_t kPieceBudget = size_t(64) << 20;

struct Piece {
  std::vector<uint8_t> in, out;
  size_t in_size = 0, out_size = 0;
  bool final = false;  // the last chunk keeps its final block
  bool done = false;
};

struct Shape {
  unsigned threads;
  size_t pieces;
};

// Pieces are capped by the memory budget and by twice the thread count, and threads never exceed
// pieces. With 4 MiB chunks, by_memory = 64 MiB / 8 MiB = 8, so 16 processors give 8 pieces and 8
// threads, while 2 give 4 pieces and 2 threads.
Shape ShapeFor(const ChunkedDeflateOptions& o) {
  unsigned threads = o.threads ? o.threads : std::max(1u, std::thread::hardware_concurrency());
  size_t by_memory = std::max<size_t>(2, kPieceBudget / (2 * o.chunk));
  size_t pieces = std::min<size_t>(size_t(threads) * 2, by_memory);
  return {unsigned(std::min<size_t>(threads, pieces)), pieces};
}

struct CompressorFree {
  void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

void CompressPiece(libdeflate_compressor* c, BufferCompressor& probe, Piece& p) {
  const size_t room = StoredBlocksSize(p.in_size);  // never less than in_size + kContinueSlack
  if (p.out.size() < room) p.out.resize(room);
  // Only output smaller than the input is worth having; the rest goes out as stored blocks, and a
  // chunk whose samples resist compression is not tried at all.
  size_t got = 0;
  if (c && !probe.LooksIncompressible(p.in.data(), p.in_size))
    got = libdeflate_deflate_compress(c, p.in.data(), p.in_size, p.out.data(), p.in_size);
  if (got && !p.final) got = ContinueStream(p.out.data(), got);
  p.out_size = got ? got : WriteStoredBlocks(p.in.data(), p.in_size, p.out.data(), p.final);
}

// Fills `buf` unless the input ends first.
size_t ReadFull(const std::function<size_t(uint8_t*, size_t)>& read, uint8_t* buf, size_t n) {
  // Calls read until n bytes arrive or a read returns 0; a SIZE_MAX from read is passed straight
  // up as the error.
  size_t have = 0;
  while (have < n) {
    size_t got = read(buf + have, n - have);
    if (got == SIZE_MAX) return SIZE_MAX;
    if (got == 0) break;
    have += got;
  }
  return have;
}

class Pipeline {
 public:
  explicit Pipeline(const ChunkedDeflateOptions& o) : o_(o), shape_(ShapeFor(o)), ring_(shape_.pieces) {}
  ~Pipeline() { Stop(); }

  bool Run(const std::function<size_t(uint8_t*, size_t)>& read,
           const std::function<bool(const uint8_t*, size_t)>& write, StreamTotals& t,
           const std::function<bool()>& cancelled, const std::function<void(uint64_t)>& progress);

 private:
  void Worker();
  void Stop();

  const ChunkedDeflateOptions& o_;
  const Shape shape_;
  std::vector<Piece> ring_;
  std::vector<std::thread> threads_;
  std::mutex mu_;
  std::condition_variable cv_work_, cv_done_;
  uint64_t queued_ = 0, claimed_ = 0;
  bool stop_ = false;
};

void Pipeline::Worker() {
  std::unique_ptr<libdeflate_compressor, CompressorFree> c(
      libdeflate_alloc_compressor(LibdeflateLevelFor(o_.level, o_.chunk)));
  BufferCompressor probe(1);
  for (;;) {
    Piece* p;
    {
      std::unique_lock lk(mu_);
      // Pieces are claimed in queue order. A slot is reused only after the writer has emptied it,
      // since Run never queues more than the ring holds beyond what it has written.
      cv_work_.wait(lk, [&] { return stop_ || claimed_ < queued_; });
      if (stop_) return;
      p = &ring_[claimed_++ % ring_.size()];
    }
    CompressPiece(c.get(), probe, *p);
    {
      std::lock_guard lk(mu_);
      p->done = true;
    }
    cv_done_.notify_one();
  }
}

// Workers check stop_ before claiming, so pieces still queued are abandoned; the destructor calls
// this after an early return too.
void Pipeline::Stop() {
  {
    std::lock_guard lk(mu_);
    stop_ = true;
  }
  cv_work_.notify_all();
  for (auto& t : threads_) t.join();
  threads_.clear();
}

bool Pipeline::Run(const std::function<size_t(uint8_t*, size_t)>& read,
                   const std::function<bool(const uint8_t*, size_t)>& write, StreamTotals& t,
                   const std::function<bool()>& cancelled, const std::function<void(uint64_t)>& progress) {
  for (unsigned i = 0; i < shape_.threads; ++i) threads_.emplace_back([this] { Worker(); });
  t = {};
  uint64_t written = 0, in_written = 0;
  bool eof = false, ended = false;
  for (;;) {
    if (cancelled && cancelled()) return false;
    // This thread reads ahead while the ring has room, then writes the oldest piece once done.
    while (!eof && queued_ - written < ring_.size()) {
      Piece& p = ring_[queued_ % ring_.size()];
      p.in.resize(o_.chunk);
      const size_t got = ReadFull(read, p.in.data(), o_.chunk);
      if (got == SIZE_MAX) return false;
      if (got == 0) {
        eof = true;
        break;
      }
      t.crc = Crc32(t.crc, p.in.data(), got);
      t.in += got;
      p.in_size = got;
      // A short read marks the last piece; input that is an exact multiple of the chunk size
      // instead ends with a read of 0.
      p.final = eof = got < o_.chunk;
      {
        std::lock_guard lk(mu_);
        // done is reset under the lock before the piece becomes claimable, so the writer cannot
        // see the previous round's flag.
        p.done = false;
        ++queued_;
      }
      cv_work_.notify_one();
    }
    if (written == queued_) break;
    Piece& p = ring_[written % ring_.size()];
    {
      std::unique_lock lk(mu_);
      // The writer waits for the oldest piece even when later ones are already done, which keeps
      // output in input order.
      cv_done_.wait(lk, [&] { return p.done; });
    }
    if (!write(p.out.data(), p.out_size)) return false;
    t.out += p.out_size;
    in_written += p.in_size;
    ended = p.final;
    ++written;
    if (progress) progress(in_written);
  }
  // The input ended on a chunk boundary (or was empty): close the stream with an empty block.
  if (!ended) {
    if (!write(kEmptyFinalBlock, sizeof kEmptyFinalBlock)) return false;
    t.out += sizeof kEmptyFinalBlock;
  }
  return true;
}

}  // namespace

bool DeflateChunked(const ChunkedDeflateOptions& o, const std::function<size_t(uint8_t*, size_t)>& read,
                    const std::function<bool(const uint8_t*, size_t)>& write, StreamTotals& totals,
                    const std::function<bool()>& cancelled, const std::function<void(uint64_t)>& progress) {
  Pipeline p(o);
  return p.Run(read, write, totals, cancelled, progress);
}

}  // namespace vp::zip
