// Decisions of the main window: modes, fonts, placement, splitter, context buttons, flat-button
// releases and tip rotation.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

#include "app/model/shell_model.h"

namespace vp {
namespace {

// Each row is checked both ways: ModeAt gives the letter and ModeIndexOf maps that letter back to
// the row's index. ZipFilterFor with false gives "*.*" for every mode, while with true the zip and
// mime modes get their own lists. A null b206 means the mode has no bitmap in that slot, so the
// test checks for a null pointer instead of comparing strings.
TEST(Modes, TableGivesBitmapsFiltersContentAndMenu) {
  struct Case {
    int index;
    char letter;
    const char* b206;
    const char* b207;
    const char* filter;
    ContentAction content;
    int menu;
  };
  const Case cases[] = {
      {0, 'z', "b_zip", "b_unzip", "*.zip,*.zlk,*.lnk,*.nasa", ContentAction::Show, 135},
      {1, 'c', "b_cmprs", "b_expan", "*.*", ContentAction::Hide, 136},
      {2, 'y', "b_copy1", "b_copy2", "*.*", ContentAction::Hide, 137},
      {3, 's', "b_merge", "b_split", "*.*", ContentAction::Unchanged, 138},
      {4, 'm', nullptr, "b_mime", "*.mim,*.uue,*.uu,*.txt,*.lnk", ContentAction::Show, 139},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    const ModeInfo& m = ModeAt(c.index);
    EXPECT_EQ(m.letter, c.letter);
    EXPECT_EQ(ModeIndexOf(c.letter), c.index);
    if (c.b206)
      EXPECT_STREQ(m.bitmap_206, c.b206);
    else
      EXPECT_EQ(m.bitmap_206, nullptr);
    EXPECT_STREQ(m.bitmap_207, c.b207);
    ASSERT_TRUE(ModeOfIndex(c.index));
    EXPECT_STREQ(ZipFilterFor(*ModeOfIndex(c.index), true), c.filter);
    EXPECT_STREQ(ZipFilterFor(*ModeOfIndex(c.index), false), "*.*");
    EXPECT_EQ(m.content, c.content);
    EXPECT_EQ(m.menu_id, c.menu);
  }
  // Letters outside the table map to -1, and so does the terminating zero character.
  EXPECT_EQ(ModeIndexOf('x'), -1);
  EXPECT_EQ(ModeIndexOf('\0'), -1);
}

// F1 opens the guide at the page of the mode; every page named must be one the build copies.
TEST(Modes, EachModeNamesItsOwnGuidePage) {
  // The list is indexed by mode index, so its order must follow the mode table; reordering either
  // one breaks the comparison below.
  const char* const pages[kModeCount] = {"zip.html", "compress.html", "copy.html", "split.html", "mail.html"};
  std::set<std::string> seen;
  for (int i = 0; i < kModeCount; ++i) {
    SCOPED_TRACE(i);
    const std::string page = ModeAt(i).guide_page;
    EXPECT_EQ(page, std::string("help\\") + pages[i]);
    // insert reports false for a name it already holds, which is how two modes sharing a page are
    // caught.
    EXPECT_TRUE(seen.insert(page).second) << "two modes share " << page;
    // The stored name has a "help\" prefix, but the file is looked up under docs/guide of the
    // source tree given by VP_SOURCE_DIR; opening it is the whole existence check.
    std::ifstream source(std::string(VP_SOURCE_DIR) + "/docs/guide/" + pages[i]);
    EXPECT_TRUE(source.good()) << pages[i] << " is missing from docs/guide";
  }
}

TEST(Modes, StartModeFollowsLastmodeThenModeAndOnlyInTheFullView) {
  EXPECT_EQ(StartMode(-1, 3, true, false), Mode::Split);  // lastmode unset: the default mode
  EXPECT_EQ(StartMode(2, 3, true, false), Mode::Copy);    // lastmode wins
  EXPECT_EQ(StartMode(2, 3, false, false), Mode::Zip);    // container view: always zip
  EXPECT_EQ(StartMode(2, 3, true, true), Mode::Zip);      // a command line: always zip
  // An out-of-range last mode, 9 here, falls back to zip rather than to the default mode 1.
  EXPECT_EQ(StartMode(9, 1, true, false), Mode::Zip);     // out of range
  EXPECT_EQ(ModeOfIndex(5), std::nullopt);
  EXPECT_EQ(ModeOfIndex(-1), std::nullopt);
}

TEST(Modes, DefaultModeMessageUsesFiveCharacterNames) {
  // Names are padded to five characters before the full stop, so "ZIP" is followed by two spaces
  // and "COPY" by one.
  EXPECT_EQ(DefaultModeMessage(Mode::Zip), "Default startup mode has been changed to ZIP  .");
  EXPECT_EQ(DefaultModeMessage(Mode::Copy), "Default startup mode has been changed to COPY .");
  EXPECT_EQ(DefaultModeMessage(Mode::Mime), "Default startup mode has been changed to MIME .");
}

TEST(Modes, UsedMarkSkipsRefreshExitAndLowIds) {
  // The cases pin single points, not a range: 101 and 103 mark with code 1 while 102 and 111 do
  // not, and 101 with code 2 does not.
  EXPECT_FALSE(MarksUsed(131, 0));
  EXPECT_FALSE(MarksUsed(210, 0));
  EXPECT_FALSE(MarksUsed(111, 1));
  EXPECT_FALSE(MarksUsed(102, 1));  // zip list selection
  EXPECT_TRUE(MarksUsed(101, 1));   // file list selection change
  EXPECT_TRUE(MarksUsed(103, 1));
  EXPECT_FALSE(MarksUsed(101, 2));  // a double click alone
  EXPECT_TRUE(MarksUsed(113, 1));
  EXPECT_TRUE(MarksUsed(137, 0));
}

TEST(Fonts, ItemHeightAndColumnWidth) {
  // Each pair is a font size and the item height it should give; every size below 15 tested,
  // including -3, gives 15.
  const std::pair<int, int> heights[] = {{17, 19}, {19, 22}, {21, 25}, {15, 16}, {13, 15}, {11, 15}, {-3, 15}};
  for (auto [size, height] : heights) EXPECT_EQ(ItemHeight(size), height) << size;
  // Of the sizes tested only 15 gets the narrower 120 column; both larger and smaller sizes give
  // 155.
  EXPECT_EQ(FileColumnWidth(15), 120);
  EXPECT_EQ(FileColumnWidth(17), 155);
  EXPECT_EQ(FileColumnWidth(13), 155);
}

// ApplyFontCommand takes a command, the current size and weight, and a default size. Command 153
// takes size 17 to 19, command 184 takes 17 to 15, and neither touches the weight.
TEST(Fonts, CommandsChangeSizeAndWeight) {
  EXPECT_EQ(ApplyFontCommand(153, {17, 600}, 17).size, 19);
  EXPECT_EQ(ApplyFontCommand(153, {17, 600}, 17).weight, 600);
  EXPECT_EQ(ApplyFontCommand(184, {17, 400}, 17).size, 15);
  // Command 185 resets the choice: the size becomes the third argument, 19, and the weight becomes
  // 400, whatever was current.
  FontChoice d = ApplyFontCommand(185, {25, 600}, 19);
  EXPECT_EQ(d.size, 19);
  EXPECT_EQ(d.weight, 400);
  // Command 152 flips the weight: 600 becomes 400, and each other weight tested, 400 and 700,
  // becomes 600.
  EXPECT_EQ(ApplyFontCommand(152, {17, 400}, 17).weight, 600);
  EXPECT_EQ(ApplyFontCommand(152, {17, 600}, 17).weight, 400);
  EXPECT_EQ(ApplyFontCommand(152, {17, 700}, 17).weight, 600);
}

TEST(Placement, WindowPosTextRoundTripsAndNeedsAComma) {
  auto box = ParseWindowPos("10,20,500,400");
  ASSERT_TRUE(box);
  EXPECT_EQ(*box, (Box{10, 20, 500, 400}));
  EXPECT_EQ(FormatWindowPos(*box), "10,20,500,400");
  // Negative coordinates keep their minus sign when formatted.
  EXPECT_EQ(FormatWindowPos({-4, -4, 1284, 1000}), "-4,-4,1284,1000");
  // Both an empty string and a lone number without a comma are rejected.
  EXPECT_FALSE(ParseWindowPos(""));
  EXPECT_FALSE(ParseWindowPos("100"));
}

TEST(Placement, VaryCountsToFourThenWraps) {
  // The counter runs from 0 to 4 and then wraps; a value outside that range, such as -7, also
  // restarts at 0.
  EXPECT_EQ(NextWindowVary(0), 1);
  EXPECT_EQ(NextWindowVary(3), 4);
  EXPECT_EQ(NextWindowVary(4), 0);
  EXPECT_EQ(NextWindowVary(-7), 0);
}

TEST(Placement, OffsetAndDesktopCheck) {
  const Box desktop{0, 0, 1280, 1024};
  // Vary 1 shifts all four values by 20, so Box holds two corners rather than a corner and a size:
  // {100,80,740,520} becomes {120,100,760,540}.
  Placement p = PlaceWindow({100, 80, 740, 520}, 1, desktop);
  EXPECT_TRUE(p.fits);
  EXPECT_EQ(p.box, (Box{120, 100, 760, 540}));
  // The offset is skipped when it would leave a negative corner.
  p = PlaceWindow({-30, 10, 400, 300}, 2, desktop);
  // Vary 2 shifts by 40: -30 + 40 = 10 leaves no negative corner, so the shift is kept.
  EXPECT_EQ(p.box, (Box{10, 50, 440, 340}));
  // Here -100 + 40 = -60 would still be negative, so the box comes back exactly as given.
  p = PlaceWindow({-100, 10, 400, 300}, 2, desktop);
  EXPECT_EQ(p.box, (Box{-100, 10, 400, 300}));
  // Partly off the desktop: rejected, also when the offset pushes it over.
  EXPECT_FALSE(PlaceWindow({2000, 100, 2640, 540}, 0, desktop).fits);
  // The right edge 1270 fits the 1280-wide desktop at vary 0 but becomes 1290 with a shift of 20,
  // so only the shifted box is rejected.
  EXPECT_FALSE(PlaceWindow({600, 500, 1270, 1020}, 1, desktop).fits);
  EXPECT_TRUE(PlaceWindow({600, 500, 1270, 1020}, 0, desktop).fits);
}

TEST(Placement, MinimumSizesAndBaseUnitScaling) {
  EXPECT_EQ(MinimumWindowSize(true).width, 434);
  EXPECT_EQ(MinimumWindowSize(true).height, 337);
  EXPECT_EQ(MinimumWindowSize(false).width, 163);
  EXPECT_EQ(MinimumWindowSize(false).height, 313);
  // The cases match value × 8 / unit with truncation: 300 × 8 / 10 = 240 and 7 × 8 / 10 = 5.6,
  // giving 5; a unit of 8 leaves the value unchanged.
  EXPECT_EQ(ScaleByBaseUnit(300, 8), 300);
  EXPECT_EQ(ScaleByBaseUnit(300, 10), 240);  // 80 %
  EXPECT_EQ(ScaleByBaseUnit(7, 10), 5);
}

TEST(Splitter, ZoneAroundTheContentListEdge) {
  // Content list right edge 180, zip list top 50, content list bottom 300.
  EXPECT_TRUE(InSplitterZone(180, 100, 180, 50, 300));
  // The cases bound the zone, limits included: x from edge - 10 to edge + 10 (170 to 190), y from
  // zip top - 30 to content bottom + 2 (20 to 302).
  EXPECT_TRUE(InSplitterZone(170, 20, 180, 50, 300));
  EXPECT_TRUE(InSplitterZone(190, 302, 180, 50, 300));
  EXPECT_FALSE(InSplitterZone(169, 100, 180, 50, 300));
  EXPECT_FALSE(InSplitterZone(191, 100, 180, 50, 300));
  EXPECT_FALSE(InSplitterZone(180, 19, 180, 50, 300));
  EXPECT_FALSE(InSplitterZone(180, 303, 180, 50, 300));
}

TEST(ContextButtons, DependOnSplitPartsZipAndFileSelection) {
  struct Case {
    const char* file;
    bool zip, file_selected, mail;
    const char *b181, *b182, *b183;
    int c181, c183;
  };
  // A part name such as data.001 takes slot 181 ahead of the zip flag. b_send appears in slot 182
  // only in the row where zip, selection and mail are all set for a name that is not a part.
  const Case cases[] = {
      {"data.001", true, true, true, "b_merge2", nullptr, "b_wizard", 170, 260},
      {"", false, false, false, "b_find", nullptr, "b_wizard", 116, 260},
      {"a.txt", false, true, true, "b_find", nullptr, "b_key", 116, 183},
      {"a.txt", true, true, true, "b_split2", "b_send", "b_key", 169, 183},
      {"", true, false, false, "b_split2", nullptr, "b_key", 169, 183},
  };
  for (const Case& c : cases) {
    // The trace uses the slot 181 bitmap, which repeats across rows, so a failure report names a
    // group of rows, not a single row.
    SCOPED_TRACE(c.b181);
    ContextButtons r = DecideContextButtons(c.file, c.zip, c.file_selected, c.mail);
    EXPECT_STREQ(r.bitmap_181, c.b181);
    EXPECT_EQ(r.command_181, c.c181);
    if (c.b182)
      EXPECT_STREQ(r.bitmap_182, c.b182);
    else
      EXPECT_EQ(r.bitmap_182, nullptr);
    EXPECT_STREQ(r.bitmap_183, c.b183);
    EXPECT_EQ(r.command_183, c.c183);
  }
}

TEST(FlatButtons, ReleaseSendsOnlyOverThePressedButton) {
  // A command is sent only when the pressed and released ids match and the pointer is still over
  // the button.
  EXPECT_TRUE(ReleaseSendsCommand(131, 131, true));
  EXPECT_FALSE(ReleaseSendsCommand(201, 131, true));   // pressed on one, released over another
  EXPECT_FALSE(ReleaseSendsCommand(131, 131, false));  // dragged off and released outside
  // Id 0 never sends, even when both ids match.
  EXPECT_FALSE(ReleaseSendsCommand(0, 0, true));
  EXPECT_TRUE(IsEdgedBitmap("b_zip"));
  EXPECT_FALSE(IsEdgedBitmap("g_ofolder"));
}

TEST(FlatButtons, BitmapNumbersAreUniqueAndRoundTrip) {
  std::set<std::string> seen;
  // The loop walks names from 1 until BitmapName returns null. Each name must be new to the set
  // and must map back to its own number.
  for (int n = 1; BitmapName(n); ++n) {
    EXPECT_TRUE(seen.insert(BitmapName(n)).second) << BitmapName(n);
    EXPECT_EQ(BitmapNumber(BitmapName(n)), n);
  }
  // Requiring at least 30 names stops an early null from passing the loop with almost nothing
  // checked.
  EXPECT_GE(seen.size(), 30u);
  EXPECT_EQ(BitmapNumber(""), 0);
  EXPECT_EQ(BitmapNumber("b_nothing"), 0);
  EXPECT_EQ(BitmapName(0), nullptr);
}

TEST(Tips, RotationSkipsToTipOneAfterTheLastOfARun) {
  // exists reports tips 1 to 19 and 21 to 23, leaving a gap at 20.
  auto exists = [](int n) { return (n >= 1 && n <= 19) || (n >= 21 && n <= 23); };
  EXPECT_EQ(NextTip(0, exists), 1);
  EXPECT_EQ(NextTip(5, exists), 6);
  // 19 wraps to 1 because 20 is absent. Yet starting from 20 still moves on to 21: only the next
  // number is checked, not the current one.
  EXPECT_EQ(NextTip(19, exists), 1);  // tip 20 does not exist
  EXPECT_EQ(NextTip(20, exists), 21);
  EXPECT_EQ(NextTip(22, exists), 23);
  EXPECT_EQ(NextTip(23, exists), 1);
  EXPECT_EQ(NextTip(-5, exists), 1);
  // With no tip present, not even tip 1, the result is 0.
  EXPECT_EQ(NextTip(3, [](int) { return false; }), 0);
}

}  // namespace
}  // namespace vp
