#pragma once
// Deflate64 ("enhanced deflate") decoder: deflate with a 64 KiB window, length code 285 taking
// 16 extra bits and two more distance codes.  With deflate64 = false it reads plain deflate, which
// lets the tests check it against zlib's streams.
#include <memory>

#include "zip/decoders.h"

namespace vp::zip {

std::unique_ptr<Decoder> MakeInflate64(InputFn input, bool deflate64 = true);

}  // namespace vp::zip
