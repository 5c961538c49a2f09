/*
 * These tests cover the rules for starting a file with its associated program. Command templates
 * are expanded and split into a program and its parameters. The extension is picked from the path,
 * some verbs are skipped and only web addresses are allowed. The redirect page must escape the
 * address, and the failure messages must name what failed.
 */
#include "fileops/launch_rules.h"

#include <gtest/gtest.h>

namespace vp {
namespace {

TEST(LaunchRules, TemplatesAreExpanded) {
  struct Case {
    const char* command;
    const char* expected;
  };
  const Case cases[] = {
      {"\"C:\\Tools\\view.exe\" /p \"%1\"", "\"C:\\Tools\\view.exe\" /p \"C:\\w\\a b.txt\""},
      {"notepad.exe %L", "notepad.exe C:\\w\\a b.txt"},
      {"%SystemRoot%\\system32\\notepad.exe", "C:\\windows\\system32\\notepad.exe \"C:\\w\\a b.txt\""},
      {"%systemroot%\\x.exe \"%1\" %2 %3 %4 %*", "C:\\windows\\x.exe \"C:\\w\\a b.txt\"    "},
      {"\"%ProgramFiles%\\App\\app.exe\" \"%1\"", "\"C:\\Program Files\\App\\app.exe\" \"C:\\w\\a b.txt\""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ExpandTemplate(c.command, "C:\\w\\a b.txt", "C:\\windows", std::string("C:\\Program Files")), c.expected)
        << c.command;
  // Without a known program folder the placeholder stays; a '%' in the path is not a placeholder.
  EXPECT_EQ(ExpandTemplate("%ProgramFiles%\\a.exe %1", "C:\\100%1\\f.txt", "C:\\windows", std::nullopt),
            "%ProgramFiles%\\a.exe C:\\100%1\\f.txt");
}

TEST(LaunchRules, CommandsSplitIntoProgramAndParameters) {
  struct Case {
    const char* command;
    const char* program;
    const char* parameters;
  };
  const Case cases[] = {
      {"\"C:\\Tools\\view.exe\" /p \"C:\\a.txt\"", "C:\\Tools\\view.exe", "/p \"C:\\a.txt\""},
      {"C:\\WINDOWS\\NOTEPAD.EXE   C:\\a.txt", "C:\\WINDOWS\\NOTEPAD.EXE", "C:\\a.txt"},
      {"C:\\Program Files\\x.exe\"C:\\a.txt\"", "C:\\Program Files\\x.exe", "\"C:\\a.txt\""},
      {"C:\\tools\\run.bat C:\\a.txt", "C:\\tools\\run.bat C:\\a.txt", ""},
      {"C:\\a.exec.exe x", "C:\\a.exec.exe", "x"},
      {"\"C:\\unclosed\\x.exe", "C:\\unclosed\\x.exe", ""},
  };
  for (const Case& c : cases) {
    LaunchCommand split = SplitCommand(c.command);
    EXPECT_EQ(split.program, c.program) << c.command;
    EXPECT_EQ(split.parameters, c.parameters) << c.command;
  }
}

TEST(LaunchRules, ExtensionsVerbsAndAddresses) {
  EXPECT_EQ(LaunchExtension("C:\\w\\a.txt"), ".txt");
  // The extension counts only up to 8 characters with its dot, and a dot in a folder name does not
  // count.
  EXPECT_EQ(LaunchExtension("C:\\w.d\\archive.verylongext"), "") << "more than 8 characters with the dot";
  EXPECT_EQ(LaunchExtension("C:\\w.d\\readme"), "");
  EXPECT_EQ(LaunchExtension("a.1234567"), ".1234567");
  // Verbs are compared without case.
  for (const char* verb : {"printto", "PrintTo", "new", "warden", "Add/remove...", "openas"}) EXPECT_TRUE(SkippedVerb(verb)) << verb;
  for (const char* verb : {"open", "edit", "print", "play"}) EXPECT_FALSE(SkippedVerb(verb)) << verb;
  for (const char* ok : {"http://example.com", "HTTPS://example.com/a?b=c", "ftp://host/file"})
    EXPECT_TRUE(WebAddressAllowed(ok)) << ok;
  for (const char* bad : {"javascript:alert(1)", "file:///C:/x", "C:\\x.exe", "http://", "mailto:a@b"})
    EXPECT_FALSE(WebAddressAllowed(bad)) << bad;
}

TEST(LaunchRules, TheRedirectPageEscapesTheAddress) {
  const std::string page = RedirectPage("http://x.test/a?q=\"'><script>alert(1)</script>&b");
  EXPECT_EQ(page.find("<script>"), std::string::npos) << page;
  EXPECT_EQ(page.find("\"'>"), std::string::npos) << page;
  // Quotes, angle brackets and ampersands are written as entities inside the refresh address.
  EXPECT_NE(page.find("URL=http://x.test/a?q=&quot;&#39;&gt;&lt;script&gt;alert(1)&lt;/script&gt;&amp;b\""),
            std::string::npos)
      << page;
  // The link text is the address up to its last '?'.
  EXPECT_NE(page.find(">http://x.test/a</a>, one moment"), std::string::npos) << page;
  // The page ends with a single CR LF.
  EXPECT_EQ(page.rfind("\r\n"), page.size() - 2);
}

TEST(LaunchRules, MessagesNameWhatFailed) {
  EXPECT_EQ(NoAssociationText("C:\\a.zzz", ""), "UNABLE TO RUN FILE: [C:\\a.zzz]\n\n\nDo you want to try the Windows 'Open With' dialog?");
  // With an application ID, the message names it as well.
  EXPECT_NE(NoAssociationText("C:\\a.zzz", "zzzfile").find("(application ID appears to be: zzzfile\n"), std::string::npos);
  const std::string e = LaunchErrorText(".txt", "C:\\gone.exe", "\"C:\\a.txt\"", "C:\\w");
  EXPECT_EQ(e.rfind("The file type which caused this error was [.txt]", 0), 0u);
  EXPECT_NE(e.find("\n\nC:\\gone.exe\n\nbut got an error."), std::string::npos);
  EXPECT_NE(e.find("\n\nC:\\w\n\nClick OK to run OpenWith..., Cancel to exit."), std::string::npos);
}

}  // namespace
}  // namespace vp
