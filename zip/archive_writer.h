#pragma once
// Writes a new archive sequentially: local records, then the central directory and end records.
// The archive is built under a temporary name beside its final place and only moved there when
// complete; until Commit() the destructor removes the temporary file.
#include <cstdint>
#include <string>
#include <vector>

#include "zip/file_io.h"
#include "zip/records.h"

namespace vp::zip {

class ArchiveWriter {
 public:
  ~ArchiveWriter();
  // Creates the temporary file beside final_path.
  bool Open(const std::string& final_path);
  const std::string& temp_path() const { return temp_; }

  uint64_t Offset() const { return offset_; }
  bool Write(const void* data, size_t n);
  bool Write(const std::string& s) { return Write(s.data(), s.size()); }
  // Rewrites bytes already written (a local header whose sizes became known).
  bool Patch(uint64_t at, const std::string& bytes);
  // Throws away everything from `at` on (an entry that is rewritten stored).
  bool Rewind(uint64_t at);
  // Central directory record of an entry written so far.
  void AddCentral(std::string central_record) { central_.push_back(std::move(central_record)); }
  size_t entry_count() const { return central_.size(); }
  // Writes the directory and end records and closes the file.
  bool Finish(std::string_view comment);
  // Moves the finished temporary file over the final path.
  bool Commit();
  // Removes the temporary file (also done by the destructor unless committed).
  void Discard();

 private:
  bool Flush();
  File file_;
  std::string final_, temp_;
  std::string buf_;
  uint64_t offset_ = 0;
  std::vector<std::string> central_;
  bool committed_ = false;
};

}  // namespace vp::zip
