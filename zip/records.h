#pragma once
// The zip records: central directory entries, local headers, extra fields (Zip64, Unicode path,
// extended timestamp).  One implementation serves the companion programs and the directory reader.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vp::zip {

inline constexpr uint32_t kLocalSig = 0x04034b50;
inline constexpr uint32_t kCentralSig = 0x02014b50;
inline constexpr uint32_t kEndSig = 0x06054b50;
inline constexpr uint32_t kEnd64Sig = 0x06064b50;
inline constexpr uint32_t kEnd64LocatorSig = 0x07064b50;
inline constexpr uint32_t kDescriptorSig = 0x08074b50;

inline constexpr size_t kLocalHeaderSize = 30;
inline constexpr size_t kCentralHeaderSize = 46;
inline constexpr size_t kEndSize = 22;
inline constexpr size_t kEnd64Size = 56;
inline constexpr size_t kEnd64LocatorSize = 20;

inline constexpr uint16_t kFlagEncrypted = 0x0001;
inline constexpr uint16_t kFlagDescriptor = 0x0008;
inline constexpr uint16_t kFlagStrongEncryption = 0x0040;
inline constexpr uint16_t kFlagUtf8 = 0x0800;

inline constexpr uint16_t kMethodStored = 0;
inline constexpr uint16_t kMethodDeflated = 8;

inline constexpr uint16_t kExtraZip64 = 0x0001;
inline constexpr uint16_t kExtraTimestamp = 0x5455;
inline constexpr uint16_t kExtraUnicodePath = 0x7075;

inline constexpr uint32_t kMax32 = 0xFFFFFFFFu;
inline constexpr uint16_t kMax16 = 0xFFFF;

// One entry as the central directory describes it.
struct Entry {
  std::string name;      // UTF-8, '/' as separator, as stored apart from the character set
  std::string raw_name;  // the stored bytes
  uint16_t version_made = 0;
  uint16_t version_needed = 0;
  uint16_t flags = 0;
  uint16_t method = 0;
  uint16_t dos_time = 0;
  uint16_t dos_date = 0;
  uint32_t crc = 0;
  uint64_t compressed_size = 0;
  uint64_t size = 0;
  uint64_t local_offset = 0;  // true position in the file (data in front already accounted for)
  uint32_t disk_start = 0;
  uint16_t internal_attr = 0;
  uint32_t external_attr = 0;
  std::string extra;
  std::string comment;
  std::optional<int64_t> mtime;  // seconds since 1970 UTC, from the extended timestamp
  bool zip64 = false;            // sizes or offset came from a Zip64 field
  bool crc_unused = false;       // the stored CRC is 0 by design (AES entries of vendor version 2)

  bool IsFolder() const { return !name.empty() && (name.back() == '/' || name.back() == '\\'); }
  bool IsEncrypted() const { return (flags & kFlagEncrypted) != 0; }
};

// Finds the data of one extra-field block.
std::optional<std::string_view> FindExtra(std::string_view extra, uint16_t id);
// Removes the blocks with the given ids (used when an entry is rewritten).
std::string StripExtra(std::string_view extra, std::initializer_list<uint16_t> ids);

// Parses one central header at p (avail bytes). Returns the record's length, 0 when it is damaged.
size_t ParseCentralHeader(const uint8_t* p, size_t avail, Entry& e);

// Local header: what extraction needs from it.
struct LocalHeader {
  uint16_t flags = 0;
  uint16_t method = 0;
  uint16_t dos_time = 0;
  uint16_t dos_date = 0;
  uint32_t crc = 0;
  uint64_t compressed_size = 0;
  uint64_t size = 0;
  uint16_t name_len = 0;
  uint16_t extra_len = 0;
  size_t HeaderSize() const { return kLocalHeaderSize + name_len + extra_len; }
};
// Parses the fixed part (30 bytes); false on a wrong signature.
bool ParseLocalFixed(const uint8_t* p, LocalHeader& h);

// Serialisation of the records we write.
struct WriteInfo {
  std::string name;  // UTF-8
  uint16_t flags = 0;
  uint16_t method = 0;
  uint16_t dos_time = 0;
  uint16_t dos_date = 0;
  uint32_t crc = 0;
  uint64_t compressed_size = 0;
  uint64_t size = 0;
  uint64_t local_offset = 0;
  uint32_t external_attr = 0;
  uint16_t version_made = 0x031E;  // Unix, 3.0: keeps the attribute bits readable for Info-ZIP
  std::string extra;               // extra blocks other than Zip64 (e.g. the timestamp)
  std::string comment;
  bool local_zip64 = false;  // the local header carries a Zip64 block
  bool auto_utf8 = true;     // set the UTF-8 flag for non-ASCII names (off for copied records)
  uint16_t min_version = 0;  // version needed of a copied record
};
std::string LocalHeaderBytes(const WriteInfo& w);
std::string CentralHeaderBytes(const WriteInfo& w);
// End records for a directory of n entries, size bytes at offset; Zip64 records when needed.
std::string EndRecordBytes(uint64_t n, uint64_t cd_offset, uint64_t cd_size, std::string_view comment);
// Extended timestamp block with the modification time only.
std::string TimestampExtra(int64_t unix_time);

}  // namespace vp::zip
