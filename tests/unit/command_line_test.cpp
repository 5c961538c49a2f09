/*
 * Tests the start-up decisions made from the command line. ClassifyCommandLine sorts a line into a
 * StartKind, and ExtractUrl and CommandLineTooLong check it. PlanStart turns a StartInputs record
 * into a StartPlan of folders, a zip to open and a selection; the record holds the saved folders,
 * the drive root, the command line, and the file-manager and hand-off fields. Inputs builds the
 * baseline that each test edits. NearestUsableFolder and NeedsDriveCheck cover the folder fallback
 * and the drive probe.
 */
#include "core/command_line.h"

#include <gtest/gtest.h>

#include <set>

namespace vp {
namespace {

// A URL anywhere in the line makes it Url. Only the bare word "-uninstall" means Uninstall, and
// anything after it makes a plain file. Extensions match in any case, and .nasa counts as a zip.
TEST(CommandLineTable, ClassifiesInOrder) {
  struct {
    const char* line;
    StartKind kind;
  } cases[] = {
      {"", StartKind::Empty},
      {"http://example.com/a.zip", StartKind::Url},
      {"see ftp://host/file", StartKind::Url},
      {"-uninstall", StartKind::Uninstall},
      {"-uninstall now", StartKind::PlainFile},
      {"C:\\docs\\letter.txt", StartKind::PlainFile},
      {"C:\\docs\\pack.ZIP", StartKind::Zip},
      {"C:\\docs\\pack.nasa", StartKind::Zip},
      // A quoted zip path is not a zip name at this stage: it takes the hand-off path.
      {"\"C:\\docs\\pack.zip\"", StartKind::PlainFile},
  };
  for (auto& c : cases) EXPECT_EQ(ClassifyCommandLine(c.line), c.kind) << c.line;
}

TEST(CommandLineTable, OnlyTheWebAddressGoesToTheBrowser) {
  EXPECT_EQ(ExtractUrl("http://example.com/page"), "http://example.com/page");
  // The opening quote is not part of the address, and the address ends at the first blank, even
  // inside quotes.
  EXPECT_EQ(ExtractUrl("\"http://example.com/a b\""), "http://example.com/a");
  // The address is found after a leading program path.
  EXPECT_EQ(ExtractUrl("C:\\tools\\run.exe http://x.org"), "http://x.org");
  EXPECT_EQ(ExtractUrl("open ftp://host/file.zip now"), "ftp://host/file.zip");
  EXPECT_EQ(ExtractUrl("no address"), "");
}

TEST(CommandLineTable, LengthLimit) {
  // 2047 characters pass and 2048 are too long.
  EXPECT_FALSE(CommandLineTooLong(std::string(2047, 'x')));
  EXPECT_TRUE(CommandLineTooLong(std::string(2048, 'x')));
}

StartInputs Inputs(std::string cmd) {
  StartInputs in;
  in.workdir = "D:\\work";
  in.zipdir = "D:\\zips";
  in.drive_root = "C:\\";
  in.command_line = std::move(cmd);
  // The file-manager folder starts equal to the saved one, so tests that leave it alone see no
  // difference.
  in.fm_workdir = in.workdir;
  return in;
}

TEST(StartPlan, EmptyCommandLineKeepsSavedFolders) {
  StartPlan p = PlanStart(Inputs(""));
  EXPECT_EQ(p.workdir, "D:\\work");
  EXPECT_EQ(p.zipdir, "D:\\zips");
  EXPECT_EQ(p.zip_to_open, "");
  EXPECT_EQ(p.selection, "");
}

TEST(StartPlan, EmptySavedFoldersBecomeTheDriveRoot) {
  StartInputs in = Inputs("");
  in.workdir.clear();
  in.zipdir.clear();
  StartPlan p = PlanStart(in);
  // An empty saved folder takes drive_root, and the *_defaulted flags record that this happened.
  EXPECT_EQ(p.workdir, "C:\\");
  EXPECT_EQ(p.zipdir, "C:\\");
  EXPECT_TRUE(p.workdir_defaulted);
  EXPECT_TRUE(p.zipdir_defaulted);
}

TEST(StartPlan, ZipOpensInItsFolderInLowerCase) {
  StartPlan p = PlanStart(Inputs("E:\\Archive\\Pack.zip"));
  // File and folder come back in lower case, and the zip's folder becomes the working folder too.
  EXPECT_EQ(p.zip_to_open, "pack.zip");
  EXPECT_EQ(p.zipdir, "e:\\archive");
  EXPECT_EQ(p.workdir, "e:\\archive");
}

TEST(StartPlan, ZipAtADriveRootKeepsTheBackslash) {
  StartPlan p = PlanStart(Inputs("E:\\pack.zip"));
  EXPECT_EQ(p.zipdir, "e:\\");
}

TEST(StartPlan, PlainFileBecomesTheSelectionAndAltCommandLineFollows) {
  StartInputs in = Inputs("\"E:\\Docs\\Letter.txt\"");
  StartPlan p = PlanStart(in);
  // The quotes are stripped and the file becomes the selection, in its own lower-cased folder.
  EXPECT_EQ(p.selection, "letter.txt");
  EXPECT_EQ(p.workdir, "e:\\docs");
  EXPECT_EQ(p.zipdir, "e:\\docs");
  EXPECT_EQ(p.zip_to_open, "");
  in.alt_cmdline = "F:\\other\\more.zip";
  p = PlanStart(in);
  // alt_cmdline names a zip to open as well, and its folder keeps the case it was given.
  EXPECT_EQ(p.zip_to_open, "more.zip");
  EXPECT_EQ(p.zipdir, "F:\\other");
}

TEST(StartPlan, MimeFileIsOpenedInMimeMode) {
  StartPlan p = PlanStart(Inputs("E:\\mail\\in.mim"));
  // A .mim file is opened as the zip, in mime mode.
  EXPECT_TRUE(p.mime_mode);
  EXPECT_EQ(p.zip_to_open, "in.mim");
  EXPECT_EQ(p.zipdir, "e:\\mail");
}

TEST(StartPlan, SplitSetOnHardDriveSelectsThePart) {
  StartPlan p = PlanStart(Inputs("E:\\parts\\big.001"));
  // A .001 part on a hard drive marks a split set; the part is selected, not opened.
  EXPECT_TRUE(p.split_set);
  EXPECT_EQ(p.selection, "big.001");
  EXPECT_EQ(p.zipdir, "e:\\parts");
  EXPECT_EQ(p.zip_to_open, "");
  // On a floppy it is just a plain file.
  p = PlanStart(Inputs("A:\\big.001"));
  // On drive A: the same name is not treated as a split set.
  EXPECT_FALSE(p.split_set);
  EXPECT_EQ(p.selection, "big.001");
}

TEST(StartPlan, HandOverSelectionIsKept) {
  StartInputs in = Inputs("");
  in.parms = "a.txt|b.txt";
  // With an empty command line, parms passes through as the selection.
  EXPECT_EQ(PlanStart(in).selection, "a.txt|b.txt");
}

TEST(StartPlan, FileManagerStartUsesItsWorkingFolder) {
  StartInputs in = Inputs("E:\\x\\pack.zip");
  in.fm_handle = true;
  in.fm_workdir = "G:\\fm";
  StartPlan p = PlanStart(in);
  // With fm_handle set and a different fm_workdir, the zip and its folder still come from the
  // command line.
  EXPECT_EQ(p.zip_to_open, "pack.zip");
  EXPECT_EQ(p.zipdir, "e:\\x");
}

TEST(FolderWalk, NearestUsableParent) {
  std::set<std::string> existing = {"C:\\", "C:\\a", "C:\\a\\b"};
  auto usable = [&](const std::string& f) { return existing.count(f) > 0; };
  // Components are dropped until usable says yes: C:\a\b\c\d, then C:\a\b\c, then C:\a\b.
  EXPECT_EQ(NearestUsableFolder("C:\\a\\b\\c\\d", usable), "C:\\a\\b");
  EXPECT_EQ(NearestUsableFolder("C:\\a", usable), "C:\\a");
  EXPECT_EQ(NearestUsableFolder("C:\\zz", usable), "C:\\");
  EXPECT_EQ(NearestUsableFolder("", usable), "C:\\");
  EXPECT_EQ(NearestUsableFolder("Q:\\gone", usable), "Q:\\");
}

TEST(DriveCheck, FloppiesAndNetworkPaths) {
  EXPECT_TRUE(NeedsDriveCheck("A:\\", false));
  EXPECT_TRUE(NeedsDriveCheck("b:\\x", false));
  EXPECT_FALSE(NeedsDriveCheck("C:\\", true));
  EXPECT_FALSE(NeedsDriveCheck("\\\\server\\share", false));
  EXPECT_TRUE(NeedsDriveCheck("\\\\server\\share", true));
}

}  // namespace
}  // namespace vp
