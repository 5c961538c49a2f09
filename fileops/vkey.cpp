/*
 * Implements the lock cipher. ComputerKey derives a key text from a volume serial. KeyStream turns
 * base text and password into a prepared key text and a state word through Mix, then locks or
 * unlocks byte pairs, with each pair's result feeding the state for the next pair. Transform feeds
 * a file to one KeyStream block by block, so the same KeyStream must see the blocks in file order
 * for unlocking to retrace locking.
 */
#include "fileops/vkey.h"

#include <cstdio>
#include <cstring>
#include <utility>

namespace vp::vkey {

int32_t Mix(int32_t s, int8_t ch) {
  int32_t t = int32_t(uint32_t(s) * uint32_t(int32_t(ch)));
  // The 13 and the halving make every result odd and nonzero. For example, s 1 and ch 12 give 12,
  // then 3.
  if (t == 0) t = 13;
  while ((t & 1) == 0) t >>= 1;  // arithmetic: a negative t stays negative and ends at an odd value
  return t;
}

std::string ComputerKey(uint32_t volume_serial) {
  char buf[16];
  // Printed as a signed number, so a serial with its top bit set gives text that starts with '-'.
  std::snprintf(buf, sizeof buf, "%ld", long(int32_t(volume_serial)));
  std::string text = buf;
  int v = (text.size() >= 5 ? text[4] : '0') - 48;
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    // Each character but the last is shifted by v + 49 while v is below 17. v then becomes the new
    // character times v, kept to 5 bits, so each step depends on the one before.
    if (v < 17) text[i] = char(static_cast<unsigned char>(text[i]) + v + 49);
    v = (int(static_cast<signed char>(text[i])) * v) & 31;
  }
  return text;
}

KeyStream::KeyStream(std::string_view base, std::string_view password) : k_(base) {
  k_ += password;
  // The first pass seeds the state from all characters of base and password, starting at 1. The
  // second pass rewrites each character by the low byte of the state and mixes the rewritten
  // character back in.
  for (char ch : k_) s_ = Mix(s_, int8_t(ch));
  for (char& ch : k_) {
    unsigned char c = static_cast<unsigned char>(static_cast<unsigned char>(ch) + uint32_t(s_));
    // A rewritten 0 becomes 29, so the 0 that Draw gives at the end of the text cannot be confused
    // with a key character.
    if (c == 0) c = 29;
    ch = char(c);
    s_ = Mix(s_, int8_t(c));
  }
}

int8_t KeyStream::Draw() {
  // p_ starts at 0, so with text "abc" the draws run b, c, 0, a, b, c, 0, and so on. An empty text
  // always draws 0.
  if (++p_ > k_.size()) p_ = 0;
  return p_ == k_.size() ? 0 : int8_t(k_[p_]);
}

void KeyStream::LockBlock(unsigned char* block, size_t n) {
  for (size_t i = 0; i < n; i += 2) {
    unsigned char b0 = block[i];
    unsigned char b1 = i + 1 < n ? block[i + 1] : 1;  // the fill byte of an odd block's last pair
    // The swap is decided from the state before the pair. A lone last byte of an odd block never
    // swaps.
    const bool swap = (s_ & 2) != 0 && i != n - 1;
    b0 = static_cast<unsigned char>(b0 + uint32_t(s_) + uint32_t(int32_t(Draw())));
    const int32_t t = Mix(s_, int8_t(b0));
    // For an odd block, the fill byte still takes a draw and moves the state, although it is not
    // written back.
    b1 = static_cast<unsigned char>(b1 + uint32_t(t) + uint32_t(int32_t(Draw())));
    s_ = Mix(t, int8_t(b1));
    if (swap) std::swap(b0, b1);
    block[i] = b0;
    if (i + 1 < n) block[i + 1] = b1;
  }
}

void KeyStream::UnlockBlock(unsigned char* block, size_t n) {
  for (size_t i = 0; i < n; i += 2) {
    unsigned char b0 = block[i];
    unsigned char b1 = i + 1 < n ? block[i + 1] : 1;
    if ((s_ & 2) != 0 && i != n - 1) std::swap(b0, b1);
    // The state steps are taken from the locked bytes, before they are changed, so they equal the
    // steps LockBlock took after changing them.
    const int32_t t = Mix(s_, int8_t(b0));
    b0 = static_cast<unsigned char>(b0 - uint32_t(s_) - uint32_t(int32_t(Draw())));
    const int32_t u = Mix(t, int8_t(b1));
    b1 = static_cast<unsigned char>(b1 - uint32_t(t) - uint32_t(int32_t(Draw())));
    s_ = u;
    block[i] = b0;
    if (i + 1 < n) block[i + 1] = b1;
  }
}

Status Transform(zip::File& in, zip::File& out, KeyStream& key, bool lock) {
  unsigned char block[kBlock];
  for (;;) {
    size_t n = 0;
    // Read may return fewer bytes than asked, so the loop fills the block until it is full or Read
    // gives 0.
    while (n < kBlock) {
      size_t got = in.Read(block + n, kBlock - n);
      if (got == 0) break;
      n += got;
    }
    if (std::ferror(in.get())) return Status::kReadFailed;
    if (n == 0) return Status::kDone;
    if (lock)
      key.LockBlock(block, n);
    else
      key.UnlockBlock(block, n);
    if (!out.Write(block, n)) return Status::kWriteFailed;
    // A short block can only come from the end of the input. A file whose size is a multiple of
    // 512 ends on the next pass with n == 0.
    if (n < kBlock) return Status::kDone;
  }
}

}  // namespace vp::vkey
