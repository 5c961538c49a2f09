// The shortcut resolver over hand-made shortcut images and a machine of made-up folders and files.
#include "fileops/shortcut_resolver.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/text.h"

namespace vp {
namespace {

// The layout of a shell-link file: a 76-byte header, an optional item list, a LinkInfo with a
// local base path or a network share, string data with 16-bit counts (single-byte text) and the
// terminal extra-data block.
struct LinkImage {
  std::vector<std::string> items;  // item list: drive ("C:\") then one name per folder level
  std::string local_base_path;
  // Setting net_name switches LinkInfo to its network form; path_suffix is written in both forms.
  std::string net_name, device_name, path_suffix;  // network LinkInfo when net_name is set
  // Each non-empty string sets its own flag bit and is written in this order; empty strings are
  // left out entirely.
  std::string description, relative_path, working_dir, arguments, icon_location;
  // MakeLink pads only when pad_to is more than 12 bytes past the built image, so small values
  // leave the image as built.
  size_t pad_to = 0;  // grows the file with an unknown extra-data block
};

// Little-endian, low byte first; only the low 16 bits of v are written and higher bits are
// dropped.
void Put16(std::string& out, size_t v) {
  out += char(v & 0xFF);
  out += char((v >> 8) & 0xFF);
}
// Writes the low half first, so 0x1C becomes the bytes 1C 00 00 00.
void Put32(std::string& out, size_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, (v >> 16) & 0xFFFF);
}
void PutBytes(std::string& out, std::initializer_list<int> bytes) {
  for (int b : bytes) out += char(b);
}
// Overwrites four bytes that must already exist at `at`; LinkInfo reserves them with its
// zero-filled header.
void Patch32(std::string& out, size_t at, size_t v) {
  std::string le;
  Put32(le, v);
  out.replace(at, 4, le);
}

// Each entry is preceded by a 16-bit size that counts its own two bytes, and a zero size ends the
// list. The total count written in front of the list covers the entries and the terminator but not
// itself.
std::string ItemList(const std::vector<std::string>& items) {
  std::string list;
  // My Computer: 0x1F, sort index, its class id.
  Put16(list, 0x14);
  // The 0x14 size is 20: these 18 fixed bytes plus the size field.
  PutBytes(list, {0x1F, 0x50, 0xE0, 0x4F, 0xD0, 0x20, 0xEA, 0x3A, 0x69, 0x10, 0xA2, 0xD8, 0x08, 0x00, 0x2B, 0x30, 0x30,
                  0x9D});
  for (size_t i = 0; i < items.size(); ++i) {
    std::string item;
    if (i == 0) {
      item += char(0x2F);  // drive: "/C:\" padded
      item += items[i];
      // The entry is padded to 0x17 = 23 bytes, so one marker byte and "C:\" are followed by 19
      // zero bytes.
      item.resize(0x17, '\0');
    } else {
      // A folder entry has 12 bytes before its name: 2 type bytes, a 4-byte size, 4 bytes of date
      // and time and a 2-byte attribute.
      PutBytes(item, {0x31, 0x00});
      Put32(item, 0);                            // size
      PutBytes(item, {0x21, 0x5A, 0x40, 0x6B});  // DOS date and time
      Put16(item, 0x10);                         // folder attribute
      item += items[i];
      item += '\0';
      // Entries are kept at even length: "Projects" gives 12 + 8 + 1 = 21, padded to 22.
      if (item.size() % 2) item += '\0';
    }
    Put16(list, item.size() + 2);
    list += item;
  }
  Put16(list, 0);
  std::string out;
  Put16(out, list.size());
  return out + list;
}

// Each offset is info.size() at the moment its block starts, so every Patch32 must come right
// before the matching append.
std::string LinkInfo(const LinkImage& l) {
  // Header: size, header size, flags, then the offsets of the volume id, local base path,
  // network link and common path suffix.
  std::string info(0x1C, '\0');
  Patch32(info, 4, 0x1C);
  if (l.net_name.empty()) {
    // The volume block starts at 28 and is 0x11 = 17 bytes: four 32-bit fields and one zero byte,
    // the empty label at offset 0x10. The base path therefore starts at 45.
    Patch32(info, 8, 1);  // volume id and local base path
    Patch32(info, 12, info.size());
    Put32(info, 0x11);
    Put32(info, 3);           // fixed drive
    Put32(info, 0x1234ABCD);  // serial
    Put32(info, 0x10);        // label offset: empty label
    info += '\0';
    Patch32(info, 16, info.size());
    info += l.local_base_path + '\0';
  } else {
    // The network block has a 20-byte header. Its net name starts at 0x14, and the device name
    // offset at 12 and flag at 4 are set only when a device name is given. The block size is
    // patched last at 0.
    Patch32(info, 8, 2);  // network link and path suffix
    Patch32(info, 20, info.size());
    std::string net(0x14, '\0');
    Patch32(net, 4, l.device_name.empty() ? 0 : 1);
    Patch32(net, 8, 0x14);
    Patch32(net, 16, 0x20000);
    net += l.net_name + '\0';
    if (!l.device_name.empty()) {
      Patch32(net, 12, net.size());
      net += l.device_name + '\0';
    }
    Patch32(net, 0, net.size());
    info += net;
  }
  // The suffix offset is written in both forms; an empty suffix still takes a single zero byte.
  // The total size at 0 is patched only after everything is appended.
  Patch32(info, 24, info.size());
  info += l.path_suffix + '\0';
  Patch32(info, 0, info.size());
  return info;
}

std::string MakeLink(const LinkImage& l) {
  // 0x1 marks an item list. Each string i sets 0x4 << i: description 0x4, relative 0x8, working
  // 0x10, arguments 0x20, icon 0x40.
  uint32_t flags = 0x2;  // HasLinkInfo
  if (!l.items.empty()) flags |= 0x1;
  const std::string* strings[] = {&l.description, &l.relative_path, &l.working_dir, &l.arguments, &l.icon_location};
  for (int i = 0; i < 5; ++i)
    if (!strings[i]->empty()) flags |= 0x4u << i;

  std::string out;
  // The header opens with its own size, 0x4C = 76, which the fuzz test below skips when it changes
  // bytes.
  Put32(out, 0x4C);
  PutBytes(out, {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46});
  Put32(out, flags);
  // Folder() gives file targets several items too, so every image it builds carries 0x10 here.
  Put32(out, l.items.size() > 1 ? 0x10 : 0x20);  // target attributes
  out.append(3 * 8, '\0');                       // times
  Put32(out, 0);                                 // target size
  Put32(out, 0);                                 // icon index
  Put32(out, 1);                                 // show normal
  out.append(12, '\0');                          // hot key, reserved
  if (!l.items.empty()) out += ItemList(l.items);
  out += LinkInfo(l);
  for (const std::string* s : strings) {
    if (s->empty()) continue;
    // The count is the length in single-byte characters, with no terminator after the text.
    Put16(out, s->size());
    out += *s;
  }
  // block = pad_to - size - 4 makes the block plus the 4-byte terminator land exactly on pad_to.
  // For example, size 300 and pad_to 2048 give a block of 1744, and 300 + 1744 + 4 = 2048. The
  // margin of 12 keeps block above 8, so there is filler after its 8-byte header.
  if (l.pad_to > out.size() + 12) {
    size_t block = l.pad_to - out.size() - 4;
    Put32(out, block);
    Put32(out, 0xA0000099);
    out.append(block - 8, 'x');
  }
  // A zero 32-bit size ends the extra data.
  Put32(out, 0);
  return out;
}

// Folders and files of a made-up computer; case is ignored as on Windows.
class FakeMachine : public ShortcutMachine {
 public:
  // Stores the key and each parent cut at a backslash, so C:\Projects\Alpha also registers
  // c:\projects and c:.
  void AddFolder(const std::string& path) {
    std::string p = Key(path);
    while (!p.empty()) {
      folders_.insert(p);
      size_t cut = p.rfind('\\');
      if (cut == std::string::npos) break;
      p.resize(cut);
    }
  }
  // A file also registers its whole parent chain, so tests never add the folder of a file
  // separately.
  void AddFile(const std::string& path, std::string data = "data") {
    files_[Key(path)] = std::move(data);
    size_t cut = path.rfind('\\');
    if (cut != std::string::npos) AddFolder(path.substr(0, cut));
  }
  void AddLink(const std::string& path, const LinkImage& l) { AddFile(path, MakeLink(l)); }

  // Every path read is recorded, so a test can prove the resolver refused without reading; at most
  // max_bytes from the start are returned.
  std::optional<std::string> ReadHead(const std::string& path, size_t max_bytes) override {
    reads.push_back(path);
    auto it = files_.find(Key(path));
    if (it == files_.end()) return std::nullopt;
    return it->second.substr(0, max_bytes);
  }
  // Files are checked before folders, so a name registered as both reports File.
  PathKind Probe(const std::string& path) override {
    Count(path);
    std::string k = Key(path);
    if (files_.count(k)) return PathKind::File;
    return folders_.count(k) ? PathKind::Folder : PathKind::Missing;
  }
  // current_dir takes the path as given, not its lowered key, and only when the folder exists.
  bool EnterFolder(const std::string& folder) override {
    Count(folder);
    if (!folders_.count(Key(folder))) return false;
    current_dir = folder;
    return true;
  }
  void SetCurrentDrive(char letter) override { current_drive = letter; }

  std::vector<std::string> reads;
  int network_probes = 0;
  std::string current_dir;
  char current_drive = 0;

 private:
  // Trailing backslashes are trimmed down to two characters and the rest lowered in ASCII, so
  // "C:\" and "c:" are one key.
  static std::string Key(std::string_view path) {
    while (path.size() > 2 && path.back() == '\\') path.remove_suffix(1);
    if (path.size() == 3 && path[1] == ':') path.remove_suffix(1);  // "C:\" is the drive "C:"
    return ToLowerAscii(path);
  }
  void Count(const std::string& path) {
    // Counts paths that start with two backslashes, the form the share tests use.
    if (path.rfind("\\\\", 0) == 0) ++network_probes;
  }
  std::set<std::string> folders_;
  std::map<std::string, std::string> files_;
};

struct ResolveCase {
  const char* what;
  LinkImage link;
  std::vector<std::string> folders, files;
  int result;
  // Checked only by comparing the buffer afterwards.
  const char* path;  // expected buffer; nullptr: unchanged
};

// Shortcuts live on the desktop of C:\Users\me; targets are made up per case.
const char* const kLink = "C:\\Users\\me\\Desktop\\Target.lnk";

class ResolveTable : public ::testing::TestWithParam<ResolveCase> {};

// Each case gets a fresh machine holding the desktop, the case's folders and files, and the link
// at kLink. The buffer starts as kLink and is either replaced or left alone.
TEST_P(ResolveTable, GivesTargetAndResult) {
  const ResolveCase& c = GetParam();
  FakeMachine m;
  m.AddFolder("C:\\Users\\me\\Desktop");
  for (const std::string& f : c.folders) m.AddFolder(f);
  for (const std::string& f : c.files) m.AddFile(f);
  m.AddLink(kLink, c.link);
  std::string path = kLink;
  EXPECT_EQ(ResolveShortcutWith(m, path), c.result);
  EXPECT_EQ(path, c.path ? c.path : kLink);
  // A resolved folder must also have been entered, and current_dir then equals the returned text,
  // trailing backslash included.
  if (c.result == 1 && path.back() == '\\') {
    EXPECT_EQ(m.current_dir, path) << "the folder test enters the folder";
  }
}

// "C:\Projects\Alpha" gives the items {"C:\", "Projects", "Alpha"}. Despite the name, it also
// builds images for file targets.
LinkImage Folder(std::string path) {
  LinkImage l;
  l.local_base_path = path;
  std::vector<std::string> items = {path.substr(0, 3)};
  for (const std::string& part : SplitList(path.substr(3), "\\")) items.push_back(part);
  l.items = items;
  return l;
}
// Fields not passed are cleared, not kept from l.
LinkImage With(LinkImage l, std::string relative, std::string working = "", std::string description = "") {
  l.relative_path = relative;
  l.working_dir = working;
  l.description = description;
  return l;
}

INSTANTIATE_TEST_SUITE_P(
    Shortcuts, ResolveTable,
    ::testing::Values(
        // Folders come back with a trailing '\'.
        ResolveCase{"folder, location only",
                    Folder("C:\\Projects\\Alpha"),
                    {"C:\\Projects\\Alpha"},
                    {},
                    1,
                    "C:\\Projects\\Alpha\\"},
        ResolveCase{"folder with string data",
                    With(Folder("C:\\Projects\\Alpha"), "..\\..\\..\\Projects\\Alpha", "", "The Alpha project"),
                    {"C:\\Projects\\Alpha"},
                    {},
                    1,
                    "C:\\Projects\\Alpha\\"},
        ResolveCase{"folder with a dot in its name",
                    Folder("C:\\Projects\\v1.2"),
                    {"C:\\Projects\\v1.2"},
                    {},
                    1,
                    "C:\\Projects\\v1.2\\"},
        ResolveCase{"folder named in a deeper tree beside a same-named file",
                    Folder("C:\\Data\\Archive\\2023\\Reports"),
                    {"C:\\Data\\Archive\\2023\\Reports"},
                    {"C:\\Data\\Reports"},
                    1,
                    "C:\\Data\\Archive\\2023\\Reports\\"},
        // The drive letter changed since the shortcut was made: the relative path still leads there.
        // The working folder is long enough for its count byte to be printable (','), which must
        // not stick to the relative path in front of it.
        ResolveCase{"moved drive, relative path",
                    With(Folder("E:\\Projects\\Alpha"), "..\\..\\..\\Projects\\Alpha",
                         "E:\\Projects\\Alpha\\with a long working folder"),
                    {"C:\\Projects\\Alpha"},
                    {},
                    1,
                    "C:\\Projects\\Alpha\\"},
        // Files come back as they are, extension in lower case.
        ResolveCase{
            "document", Folder("C:\\Docs\\Report.TXT"), {}, {"C:\\Docs\\Report.txt"}, 1, "C:\\Docs\\Report.txt"},
        ResolveCase{
            "file without extension", Folder("C:\\Src\\Makefile"), {}, {"C:\\Src\\Makefile"}, 1, "C:\\Src\\Makefile"},
        // Programs are not resolved, but their path is handed back.
        ResolveCase{"program, location only",
                    Folder("C:\\Tools\\app.exe"),
                    {},
                    {"C:\\Tools\\app.exe"},
                    0,
                    "C:\\Tools\\app.exe"},
        ResolveCase{"program with working folder and arguments",
                    [] {
                      // From the desktop of kLink, three ".." steps reach C:\, so the relative
                      // path also names C:\Tools\app.exe; the result is still 0 for a program.
                      LinkImage l = With(Folder("C:\\Tools\\app.exe"), "..\\..\\..\\Tools\\app.exe", "C:\\Tools");
                      l.arguments = "--verbose C:\\Temp";
                      return l;
                    }(),
                    {},
                    {"C:\\Tools\\app.exe"},
                    0,
                    "C:\\Tools\\app.exe"},
        // Targets that are gone.
        ResolveCase{"missing folder", Folder("C:\\Projects\\Gone"), {"C:\\Projects"}, {}, 0, nullptr},
        ResolveCase{"missing folder with string data",
                    With(Folder("C:\\Projects\\Gone"), "..\\..\\..\\Projects\\Gone", "", "Gone project"),
                    {"C:\\Projects"},
                    {},
                    0,
                    nullptr},
        ResolveCase{"missing document with its own icon",
                    [] {
                      // The document is gone, but the icon file exists, so the buffer ends up
                      // naming the icon even though the result is 0.
                      LinkImage l = Folder("C:\\Docs\\gone.txt");
                      l.icon_location = "C:\\Icons\\doc.ico";
                      return l;
                    }(),
                    {"C:\\Docs"},
                    {"C:\\Icons\\doc.ico"},
                    0,
                    "C:\\Icons\\doc.ico"}),
    [](const ::testing::TestParamInfo<ResolveCase>& info) {
      // Test names keep only letters and digits, so each `what` must stay distinct after spaces
      // and commas are dropped.
      std::string name;
      for (const char* p = info.param.what; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
      return name;
    });

TEST(ShortcutResolver, RefusesWithoutReading) {
  FakeMachine m;
  LinkImage l = Folder("C:\\Projects\\Alpha");
  m.AddFolder("C:\\Projects\\Alpha");
  // _old.lnk is refused though it ends in .lnk, as are a name without that ending and one that
  // only contains it.
  for (const char* name : {"C:\\Links\\_old.lnk", "C:\\Links\\notes.txt", "C:\\Links\\Alpha.LNK.bak"}) {
    m.AddLink(name, l);
    std::string path = name;
    std::string location = "kept";
    EXPECT_EQ(ResolveShortcutWith(m, path, &location), 0) << name;
    EXPECT_EQ(path, name);
    EXPECT_EQ(location, "kept") << "nothing changes for a refused name";
  }
  // None of the three names caused a read, and location kept its value.
  EXPECT_TRUE(m.reads.empty());
  // Upper case "LNK" is a shortcut name.
  m.AddLink("C:\\Links\\ALPHA.LNK", l);
  std::string path = "C:\\Links\\ALPHA.LNK";
  EXPECT_EQ(ResolveShortcutWith(m, path), 1);
  EXPECT_EQ(path, "C:\\Projects\\Alpha\\");
}

TEST(ShortcutResolver, RefusesEmptyMissingAndLargeFiles) {
  struct SizeCase {
    size_t pad_to;  // 0: the plain shortcut
    int result;
  };
  // 2047 bytes still resolves but 2048 does not, which puts the size limit between them.
  for (SizeCase c : {SizeCase{0, 1}, SizeCase{2047, 1}, SizeCase{2048, 0}, SizeCase{3000, 0}}) {
    FakeMachine m;
    m.AddFolder("C:\\Projects\\Alpha");
    LinkImage l = Folder("C:\\Projects\\Alpha");
    l.pad_to = c.pad_to;
    m.AddLink(kLink, l);
    std::string path = kLink;
    EXPECT_EQ(ResolveShortcutWith(m, path), c.result) << c.pad_to;
    if (c.result == 0) {
      EXPECT_EQ(path, kLink);
    }
  }
  FakeMachine m;
  // An empty file and a missing file both give 0 and leave the buffer alone.
  m.AddFile("C:\\Links\\empty.lnk", "");
  for (const char* name : {"C:\\Links\\empty.lnk", "C:\\Links\\missing.lnk"}) {
    std::string path = name;
    EXPECT_EQ(ResolveShortcutWith(m, path), 0) << name;
    EXPECT_EQ(path, name);
  }
}

TEST(ShortcutResolver, FollowsShortcutToShortcut) {
  FakeMachine m;
  m.AddFolder("C:\\Projects\\Alpha");
  m.AddLink("C:\\Links\\inner.lnk", Folder("C:\\Projects\\Alpha"));
  // kLink names inner.lnk, which names the folder, so the result follows both links.
  m.AddLink(kLink, Folder("C:\\Links\\inner.lnk"));
  std::string path = kLink;
  EXPECT_EQ(ResolveShortcutWith(m, path), 1);
  EXPECT_EQ(path, "C:\\Projects\\Alpha\\");

  // Two shortcuts naming each other end after a few rounds.
  m.AddLink("C:\\Links\\a.lnk", Folder("C:\\Links\\b.lnk"));
  m.AddLink("C:\\Links\\b.lnk", Folder("C:\\Links\\a.lnk"));
  path = "C:\\Links\\a.lnk";
  // The loop ends with result 1 and a path still ending in .lnk. reads counts the earlier chain
  // too, so 20 bounds the rounds loosely.
  EXPECT_EQ(ResolveShortcutWith(m, path), 1);
  EXPECT_TRUE(EndsWithNoCase(path, ".lnk")) << path;
  EXPECT_LT(m.reads.size(), 20u);
}

TEST(ShortcutResolver, LocationHoldsTheStoredFolder) {
  FakeMachine m;
  m.AddFile("C:\\Tools\\app.exe");
  LinkImage l = With(Folder("C:\\Tools\\app.exe"), "..\\..\\..\\Tools\\app.exe", "C:\\Tools");
  m.AddLink(kLink, l);
  std::string path = kLink;
  std::string location = "stale";
  EXPECT_EQ(ResolveShortcutWith(m, path, &location), 0);
  EXPECT_EQ(path, "C:\\Tools\\app.exe");
  // For a program, location receives the stored working folder even though the result is 0.
  EXPECT_EQ(location, "C:\\Tools");

  m.AddFolder("C:\\Projects\\Alpha");
  m.AddLink(kLink, Folder("C:\\Projects\\Alpha"));
  path = kLink;
  EXPECT_EQ(ResolveShortcutWith(m, path, &location), 1);
  // For a folder, location has no trailing backslash while path does, and the current drive was
  // switched to C.
  EXPECT_EQ(location, "C:\\Projects\\Alpha");
  EXPECT_EQ(m.current_drive, 'C');
}

// The image has no item list and no local path, only the share and its suffix.
LinkImage Share(std::string net, std::string suffix) {
  LinkImage l;
  l.net_name = net;
  l.path_suffix = suffix;
  return l;
}

TEST(ShortcutResolver, NetworkShares) {
  // The share name and the path below it, stored apart, make the target.
  struct Case {
    const char* suffix;
    const char* want;
  };
  // The target is net_name, a backslash and the suffix, with a trailing backslash for folders; an
  // empty suffix gives the share root.
  for (Case c : {Case{"Reports", "\\\\nas\\share\\Reports\\"}, Case{"", "\\\\nas\\share\\"},
                 Case{"Reports\\q1.xlsx", "\\\\nas\\share\\Reports\\q1.xlsx"}}) {
    FakeMachine m;
    m.AddFile("\\\\nas\\share\\Reports\\q1.xlsx");
    m.AddLink(kLink, Share("\\\\nas\\share", c.suffix));
    std::string path = kLink;
    NetworkMemo memo;
    EXPECT_EQ(ResolveShortcutWith(m, path, nullptr, &memo), 1) << c.suffix;
    EXPECT_EQ(path, c.want);
    // The memo stays empty when the share is reached.
    EXPECT_EQ(memo.Text(), "");
  }
}

TEST(ShortcutResolver, NetworkMemoStopsSecondProbe) {
  FakeMachine m;
  // The machine holds nothing under \\nas\share, so both links fail.
  m.AddLink("C:\\Links\\one.lnk", Share("\\\\nas\\share", "Reports"));
  m.AddLink("C:\\Links\\two.lnk", Share("\\\\nas\\share", "Reports"));
  NetworkMemo memo;
  std::string path = "C:\\Links\\one.lnk";
  EXPECT_EQ(ResolveShortcutWith(m, path, nullptr, &memo), 0);
  EXPECT_EQ(path, "C:\\Links\\one.lnk");
  EXPECT_GT(m.network_probes, 0);
  EXPECT_TRUE(memo.Covers("\\\\nas\\share")) << memo.Text();

  // Probes are reset so the second call counts only its own.
  m.network_probes = 0;
  path = "C:\\Links\\two.lnk";
  EXPECT_EQ(ResolveShortcutWith(m, path, nullptr, &memo), 0);
  EXPECT_EQ(m.network_probes, 0) << "abandoned without a probe";

  // Without the memo switch the share is probed again.
  path = "C:\\Links\\two.lnk";
  EXPECT_EQ(ResolveShortcutWith(m, path), 0);
  EXPECT_GT(m.network_probes, 0);
}

TEST(NetworkMemo, CoversBelowAndStaysWithinItsLimit) {
  NetworkMemo memo;
  // Add drops the trailing backslash and ends the entry with '|'.
  memo.Add("\\\\nas\\share\\");
  EXPECT_EQ(memo.Text(), "\\\\nas\\share|");
  // Covers ignores case and matches the entry or anything below it after a backslash, but not a
  // longer name such as "shared" or the bare server "\\nas".
  EXPECT_TRUE(memo.Covers("\\\\NAS\\Share"));
  EXPECT_TRUE(memo.Covers("\\\\nas\\share\\docs\\x.txt"));
  EXPECT_FALSE(memo.Covers("\\\\nas\\shared"));
  EXPECT_FALSE(memo.Covers("\\\\nas"));
  memo.Add("\\\\nas\\share\\docs");  // already covered
  EXPECT_EQ(memo.Text(), "\\\\nas\\share|");

  // Entries such as "\\server0\folder|" are 17 to 19 characters, so 200 of them overflow the
  // limit. The text stays within 24 of the limit, and the first entry is kept while the last is
  // not: once full, new entries are dropped.
  for (int i = 0; i < 200; ++i) memo.Add("\\\\server" + std::to_string(i) + "\\folder");
  EXPECT_LE(memo.Text().size(), kNetworkMemoLimit);
  EXPECT_GT(memo.Text().size(), kNetworkMemoLimit - 24);
  EXPECT_TRUE(memo.Covers("\\\\server0\\folder"));
  EXPECT_FALSE(memo.Covers("\\\\server199\\folder"));
}

TEST(ShortcutResolver, RelativePathRule) {
  struct Case {
    const char* s;
    const char* base;
    const char* want;
  };
  // Paths resolve against the folder of the base. Each ".." climbs one folder, stopping at the
  // drive root, and "." stays put. Relative names without a leading dot, and bases that are not
  // drive paths, are returned as given. For example, "..\x\y" from C:\a\b gives C:\a\x\y.
  for (Case c : {
           Case{"..\\x\\y", "C:\\a\\b\\c.lnk", "C:\\a\\x\\y"},
           Case{"..\\..\\x", "C:\\a\\b\\c.lnk", "C:\\x"},
           Case{"..\\..\\..\\..\\x", "C:\\a\\b\\c.lnk", "C:\\x"},  // stops at the drive root
           Case{".\\x.txt", "C:\\a\\b\\c.lnk", "C:\\a\\b\\x.txt"},
           Case{".\\x.txt", "C:\\c.lnk", "C:\\x.txt"},
           Case{"..\\x", "\\\\srv\\share\\c.lnk", "..\\x"},  // only drive paths climb
           Case{"x\\y", "C:\\a\\c.lnk", "x\\y"},
           Case{"C:\\x", "D:\\a\\c.lnk", "C:\\x"},
       }) {
    EXPECT_EQ(ApplyRelativePath(c.s, c.base), c.want) << c.s << " against " << c.base;
  }
}

TEST(ShortcutResolver, SurvivesArbitraryBytes) {
  // Every byte value at every place: no crash, no endless scan, a 0/1 result.
  FakeMachine m;
  m.AddFolder("C:\\Projects\\Alpha");
  // The base image resolves cleanly, so any failure comes from the changed bytes.
  std::string base = MakeLink(With(Folder("C:\\Projects\\Alpha"), "..\\..\\..\\Projects\\Alpha", "C:\\Projects"));
  // A fixed seed makes every run change the same bytes.
  uint32_t seed = 12345;
  for (int round = 0; round < 300; ++round) {
    std::string data = base;
    for (int k = 0; k < 20; ++k) {
      seed = seed * 1103515245u + 12345u;
      // The index stays past the 76-byte header and inside the image, and the new byte is the top
      // 8 bits of the seed.
      data[76 + (seed >> 8) % (data.size() - 76)] = char(seed >> 24);
    }
    m.AddFile(kLink, data);
    std::string path = kLink;
    int r = ResolveShortcutWith(m, path);
    ASSERT_TRUE(r == 0 || r == 1) << r;
    // A resolved shortcut names what exists: a folder with its '\', or a file.
    if (r == 1) {
      std::string probe = path;
      bool folder = !probe.empty() && probe.back() == '\\';
      // A root such as "C:\" keeps its backslash; Key maps it to the drive either way.
      if (folder && probe.size() > 3) probe.pop_back();
      EXPECT_EQ(m.Probe(probe), folder ? PathKind::Folder : PathKind::File) << path;
    }
  }
}

}  // namespace
}  // namespace vp
