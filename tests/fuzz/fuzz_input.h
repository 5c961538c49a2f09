#pragma once
// Reads a fuzz input from the front: control bytes, length-prefixed slices, the rest.  Past the end
// every read gives zero or an empty slice, so any input is a valid script.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace vp::fuzz {

class Input {
 public:
  Input(const uint8_t* data, size_t size) : p_(reinterpret_cast<const char*>(data)), n_(size) {}

  bool empty() const { return n_ == 0; }
  size_t size() const { return n_; }

  uint8_t Byte() {
    if (n_ == 0) return 0;
    --n_;
    return static_cast<uint8_t>(*p_++);
  }
  uint16_t U16() {
    uint16_t lo = Byte();
    return static_cast<uint16_t>(lo | (Byte() << 8));
  }
  std::string_view Bytes(size_t k) {
    if (k > n_) k = n_;
    std::string_view s(p_, k);
    p_ += k;
    n_ -= k;
    return s;
  }
  // A slice whose length byte is taken modulo `max_len + 1`.
  std::string_view Slice(size_t max_len = 255) { return Bytes(Byte() % (max_len + 1)); }
  std::string_view Rest() { return Bytes(n_); }

 private:
  const char* p_;
  size_t n_;
};

// A broken promise of the code under test: report it and stop, so libFuzzer keeps the input.
[[noreturn]] inline void Violation(const char* what, std::string_view detail = {}) {
  std::fprintf(stderr, "invariant violated: %s\n", what);
  if (!detail.empty()) {
    std::fputs("  detail: ", stderr);
    for (char c : detail) {
      unsigned char u = static_cast<unsigned char>(c);
      if (u >= 0x20 && u < 0x7F)
        std::fputc(c, stderr);
      else
        std::fprintf(stderr, "\\x%02X", u);
    }
    std::fputc('\n', stderr);
  }
  std::abort();
}

// A private folder for the files of one fuzz process.
std::string ScratchFolder(const char* name);

// Writes `data` to `path` whole.
bool WriteFile(const std::string& path, std::string_view data);

}  // namespace vp::fuzz
