#pragma once
// Copies an entry's local record and data unchanged from one archive into a new one.
#include <string>

#include "zip/archive_writer.h"
#include "zip/file_io.h"
#include "zip/records.h"

namespace vp::zip {

// Appends the entry's local header, data and data descriptor to w and queues its central record
// (same fields, new offset).  On failure err says why.
bool CopyEntry(ByteSource& src, const Entry& e, ArchiveWriter& w, std::string& err);
// Copies the bytes in front of an archive (a self-extractor stub).
bool CopyPrefix(ByteSource& src, uint64_t n, ArchiveWriter& w);

}  // namespace vp::zip
