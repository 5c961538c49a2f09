// File-drop blocks, dropped groups, the group on offer, drop effects and OLE error texts.
#include "fileops/drop_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vp {
namespace {

using Paths = std::vector<std::string>;

// The block follows the Windows DROPFILES layout: a 20-byte header of name offset, drop point,
// non-client flag and wide flag, then UTF-16 names, each ended by a NUL with one more NUL ending
// the list.
TEST(DropFiles, PackedBlockHasTheHeaderAndWideNamesThatReadBackIntact) {
  const Paths paths = {"C:\\work\\a.txt", "C:\\work\\Grüße_日本.txt", "C:\\work\\\xF0\x9F\x98\x80.bin"};
  // 17 and 42 are the drop point, written into the header as x and y.
  std::string block = PackDropFiles(paths, 17, 42);
  ASSERT_GE(block.size(), kDropFilesHeader);
  EXPECT_EQ(block.substr(0, 4), std::string("\x14\0\0\0", 4));   // names start at 20
  EXPECT_EQ(block.substr(4, 4), std::string("\x11\0\0\0", 4));   // x
  EXPECT_EQ(block.substr(8, 4), std::string("\x2A\0\0\0", 4));   // y
  EXPECT_EQ(block.substr(12, 4), std::string("\0\0\0\0", 4));    // fNC
  EXPECT_EQ(block.substr(16, 4), std::string("\x01\0\0\0", 4));  // fWide
  EXPECT_EQ(block.substr(20, 4), std::string("C\0:\0", 4));
  // A wide NUL is two zero bytes, so the last four bytes are the final name's end and the list's
  // end.
  EXPECT_EQ(block.substr(block.size() - 4), std::string(4, '\0')) << "a name's end, then the list's end";
  auto back = ReadDropFiles(block);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, paths);
}

TEST(DropFiles, NarrowBlocksFromOtherProgramsAreRead) {
  // The wide flag is zero here, so the names are read as single-byte strings, each NUL-ended with
  // an extra NUL closing the list.
  std::string block("\x14\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 20);
  block += std::string("C:\\in\\one.txt\0C:\\in\\two\0\0", 25);
  auto paths = ReadDropFiles(block);
  ASSERT_TRUE(paths);
  EXPECT_EQ(*paths, (Paths{"C:\\in\\one.txt", "C:\\in\\two"}));
}

TEST(DropFiles, DamagedBlocksAreRefused) {
  // Twelve bytes cannot hold the 20-byte header.
  EXPECT_FALSE(ReadDropFiles(std::string(12, '\0')));
  std::string past_end("\xF0\0\0\0", 4);
  past_end += std::string(16, '\0');
  EXPECT_FALSE(ReadDropFiles(past_end)) << "offset beyond the block";
  std::string unterminated = PackDropFiles({"C:\\a.txt"}, 0, 0);
  // Cutting the last four bytes removes both wide NULs, so the list has no end and the block is
  // refused.
  unterminated.resize(unterminated.size() - 4);
  EXPECT_FALSE(ReadDropFiles(unterminated));
}

TEST(DropFiles, GroupTakesTheFirstFolderAndRefusesHostileOrStrayPaths) {
  // The first path's folder defines the group; later paths join only when their folder matches it
  // regardless of case, and paths with "..", no drive, a stream colon or a UNC share are refused.
  DroppedGroup g = GroupOfPaths({"C:\\src\\a.txt", "c:\\SRC\\folder", "C:\\other\\b.txt", "C:\\src\\..\\x.txt",
                                 "relative.txt", "C:\\src\\file.txt:stream", "\\\\server\\share\\c.txt"});
  EXPECT_EQ(g.folder, "C:\\src");
  EXPECT_EQ(g.names, (Paths{"a.txt", "folder"}));
  EXPECT_EQ(g.refused, (Paths{"C:\\other\\b.txt", "C:\\src\\..\\x.txt", "relative.txt", "C:\\src\\file.txt:stream",
                              "\\\\server\\share\\c.txt"}));

  DroppedGroup root = GroupOfPaths({"D:\\top.txt"});
  // A path at a drive's root keeps the trailing backslash on the folder.
  EXPECT_EQ(root.folder, "D:\\");
  EXPECT_EQ(root.names, Paths{"top.txt"});

  // Both entries are refused, so no folder yields any names.
  DroppedGroup none = GroupOfPaths({"..", "C:\\.."});
  EXPECT_TRUE(none.names.empty());
  EXPECT_EQ(none.refused.size(), 2u);
}

TEST(DropFiles, OfferMarksItsOwnRowsOnly) {
  Offer offer{"C:\\Work", {"a.txt", "tree"}, kEffectMove, 101};
  // Folders compare without case, but names must match exactly.
  EXPECT_TRUE(IsOnOffer(offer, "c:\\work", "a.txt"));
  EXPECT_TRUE(IsOnOffer(offer, "C:\\Work", "tree"));
  EXPECT_FALSE(IsOnOffer(offer, "C:\\Work", "<tree>"));
  EXPECT_FALSE(IsOnOffer(offer, "C:\\Work", "A.TXT")) << "names are exact";
  EXPECT_FALSE(IsOnOffer(offer, "C:\\Work\\sub", "a.txt"));
  // A default offer has no rows, so it matches nothing even with empty arguments.
  EXPECT_FALSE(IsOnOffer(Offer{}, "", ""));
  EXPECT_EQ(OfferPaths("C:\\Work", offer.items), (Paths{"C:\\Work\\a.txt", "C:\\Work\\tree"}));
  // No second backslash is added after a root folder.
  EXPECT_EQ(OfferPaths("C:\\", {"x"}), Paths{"C:\\x"});
}

TEST(DropFiles, DraggedOutEntriesGiveTheirFirstComponentsOnce) {
  // Only repeats that follow one another collapse, so "a" appears again after "top.txt" and "z".
  EXPECT_EQ(DragOutItems({"a/b/c.txt", "a/b/d.txt", "a/e.txt", "top.txt", "z/", "a/again.txt"}),
            (Paths{"a", "top.txt", "z", "a"}));
  // Entries that are absolute, climb with "..", carry a drive or use '\' give nothing.
  EXPECT_TRUE(DragOutItems({"/abs", "../up.txt", "..", "C:/x.txt", "a\\b.txt"}).empty()) << "never outside the folder";
}

TEST(DropFiles, DropEffectFollowsTargetSourceAndKeys) {
  struct Case {
    DropSituation s;
    unsigned effect;
    const char* why;
  };
  // Each situation lists the target and source lists (101 the file list, 102 the zip list, 103 the
  // content list and 0 none, as the reasons say), then a folder-row flag, an attachment-mode flag,
  // Shift, Ctrl and the effects the source allows.
  const Case cases[] = {
      {{101, 0}, kEffectLink, "from another program onto the file list: link (the question follows)"},
      {{101, 0, false, false, false, true}, kEffectCopy, "Ctrl copies"},
      {{101, 0, false, false, true, false}, kEffectMove, "Shift moves"},
      {{102, 0}, kEffectCopy, "onto the zip list without keys"},
      {{102, 101, false, false, true, true}, kEffectLink, "Ctrl and Shift"},
      {{101, 101}, kEffectNone, "back onto the source list"},
      {{101, 101, true}, kEffectCopy, "onto a folder row of the source list"},
      {{103, 0, false, true}, kEffectNone, "content list in the attachment mode"},
      {{103, 101, false, false, true, true}, kEffectNone, "a link onto the content list"},
      {{103, 101}, kEffectCopy, "files onto the content list"},
      {{0, 0}, kEffectNone, "no list under the cursor"},
      {{102, 101, false, false, true, false, kEffectCopy}, kEffectNone, "a move the source does not allow"},
      {{101, 0, false, false, false, false, kEffectCopy | kEffectMove}, kEffectNone, "a source that allows no link"},
  };
  for (const Case& c : cases) EXPECT_EQ(DecideDropEffect(c.s), c.effect) << c.why;
}

TEST(DropFiles, OleErrorTexts) {
  EXPECT_EQ(OleErrorText(0), "");
  // Success codes give no text.
  EXPECT_EQ(OleErrorText(0x00040100), "") << "DRAGDROP_S_DROP";
  EXPECT_EQ(OleErrorText(0x800401D0), "can't open clipboard");
  EXPECT_EQ(OleErrorText(0x00040101), "operation cancelled by user");
  EXPECT_EQ(OleErrorText(0x80040064), "invalid value for pFormatetc");
  // Unknown codes are printed as signed 32-bit numbers, so 0x80004005 shows as -2147467259.
  EXPECT_EQ(OleErrorText(0x80004005), "Some other error: -2147467259");
  EXPECT_EQ(OleErrorText(7), "Some other error: 7");
}

}  // namespace
}  // namespace vp
