#pragma once
// RAII owners for the handle kinds the program uses.
#include <windows.h>

#include <utility>

namespace vp {

template <typename Traits>
class UniqueHandle {
 public:
  using H = typename Traits::type;
  UniqueHandle() = default;
  explicit UniqueHandle(H h) : h_(h) {}
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  UniqueHandle(UniqueHandle&& o) noexcept : h_(std::exchange(o.h_, Traits::invalid())) {}
  UniqueHandle& operator=(UniqueHandle&& o) noexcept {
    if (this != &o) reset(std::exchange(o.h_, Traits::invalid()));
    return *this;
  }
  ~UniqueHandle() { reset(); }
  H get() const { return h_; }
  explicit operator bool() const { return h_ != Traits::invalid() && h_ != H(); }
  H release() { return std::exchange(h_, Traits::invalid()); }
  void reset(H h = Traits::invalid()) {
    if (h_ != Traits::invalid() && h_ != H()) Traits::close(h_);
    h_ = h;
  }

 private:
  H h_ = Traits::invalid();
};

struct FileTraits {
  using type = HANDLE;
  static HANDLE invalid() { return INVALID_HANDLE_VALUE; }
  static void close(HANDLE h) { ::CloseHandle(h); }
};
// Process and thread handles, events: null when empty.
struct KernelTraits {
  using type = HANDLE;
  static HANDLE invalid() { return nullptr; }
  static void close(HANDLE h) { ::CloseHandle(h); }
};
struct FindTraits {
  using type = HANDLE;
  static HANDLE invalid() { return INVALID_HANDLE_VALUE; }
  static void close(HANDLE h) { ::FindClose(h); }
};
struct GdiTraits {
  using type = HGDIOBJ;
  static HGDIOBJ invalid() { return nullptr; }
  static void close(HGDIOBJ h) { ::DeleteObject(h); }
};
struct MenuTraits {
  using type = HMENU;
  static HMENU invalid() { return nullptr; }
  static void close(HMENU h) { ::DestroyMenu(h); }
};

using FileHandle = UniqueHandle<FileTraits>;
using FindHandle = UniqueHandle<FindTraits>;
using ProcessHandle = UniqueHandle<KernelTraits>;
using GdiObject = UniqueHandle<GdiTraits>;
using MenuHandle = UniqueHandle<MenuTraits>;

}  // namespace vp
