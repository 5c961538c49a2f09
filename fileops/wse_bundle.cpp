#include "fileops/wse_bundle.h"

namespace vp::wse {
namespace {

void PutLe(std::string& out, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
}

}  // namespace

std::string BundleRecordHeader(std::string_view name, const BundleTimes& times, uint32_t size) {
  std::string out(name);
  out.push_back('\0');
  PutLe(out, times.creation, 8);
  PutLe(out, times.last_access, 8);
  PutLe(out, times.last_write, 8);
  PutLe(out, size, 4);
  return out;
}

}  // namespace vp::wse
