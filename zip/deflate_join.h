#pragma once
// Joining separately deflated pieces into one deflate stream.  A whole-buffer compressor ends each
// piece with a final block; a piece that others follow gets that block's final bit cleared and an
// empty stored block behind it, which brings it to a byte boundary where the next piece starts.
#include <cstddef>
#include <cstdint>

namespace vp::zip {

struct FinalBlock {
  uint64_t header_bit = 0;  // bit offset of the final block's header (its first bit is BFINAL)
  uint64_t end_bit = 0;     // bit offset just past the final block
};

// Walks the blocks of a complete deflate stream without producing output.  False when the data
// is not a valid stream or ends before its final block does.
bool FindFinalBlock(const uint8_t* data, size_t size, FinalBlock& out);

// Room a piece needs beyond its size for ContinueStream.
constexpr size_t kContinueSlack = 5;

// Rewrites a complete deflate stream in place so that another stream can follow it: the final
// block becomes an ordinary one and the stream ends on a byte boundary.  `data` must have room
// for size + kContinueSlack bytes.  Returns the new size, or 0 when the data is not a valid stream.
size_t ContinueStream(uint8_t* data, size_t size);

// Stored blocks holding `size` bytes, starting on a byte boundary; only the last block carries
// the final bit, and only when `final` is set.
size_t StoredBlocksSize(size_t size);
size_t WriteStoredBlocks(const uint8_t* in, size_t size, uint8_t* out, bool final);

// The two bytes of an empty final block (fixed codes, end-of-block only), which end a stream whose
// last piece was written as continuing.
constexpr uint8_t kEmptyFinalBlock[2] = {0x03, 0x00};

}  // namespace vp::zip
