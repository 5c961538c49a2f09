// Names from mail headers: encoded words and RFC 2231 parameters in the charsets mails use,
// the ~noname fallback, and hostile names made safe so they stay inside the target folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "mail/attachments.h"
#include "zip/u8path.h"

namespace vp::mail {
namespace {

namespace fs = std::filesystem;

TEST(MailNames, EncodedWordsDecodeToUtf8) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"=?UTF-8?B?4oKsLnR4dA==?=", "\u20ac.txt"},
      {"=?utf-8?q?Gr=C3=BC=C3=9Fe_und_mehr.txt?=", "Gr\u00fc\u00dfe und mehr.txt"},
      {"=?ISO-8859-1?Q?Gr=FC=DFe.txt?=", "Gr\u00fc\u00dfe.txt"},
      {"=?ISO-8859-15?Q?=A4=BC.txt?=", "\u20ac\u0152.txt"},
      {"=?windows-1252?Q?=80=96=9F.txt?=", "\u20ac\u2013\u0178.txt"},
      {"=?US-ASCII?Q?plain.txt?=", "plain.txt"},
      {"=?UTF-8*en?B?w6k=?=", "\u00e9"},
      // Blanks between two encoded words vanish; around plain text they stay.
      {"=?UTF-8?Q?a?= =?UTF-8?Q?b?=", "ab"},
      {"x =?UTF-8?Q?a?= y", "x a y"},
      // Not encoded words: left as written.
      {"=?UTF-8?X?abc?=", "=?UTF-8?X?abc?="},
      {"=?UTF-8?B?abc", "=?UTF-8?B?abc"},
      // Raw 8-bit text that is not UTF-8 is read as Windows-1252.
      {"caf\xe9.txt", "caf\u00e9.txt"},
      {"caf\xc3\xa9.txt", "caf\u00e9.txt"},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeEncodedWords(c.in), c.out) << c.in;
}

TEST(MailNames, ParametersPlainQuotedAndRfc2231) {
  struct Case {
    const char* header;
    const char* key;
    const char* value;
  } cases[] = {
      {"attachment; filename=\"a b.txt\"", "filename", "a b.txt"},
      {"attachment; FILENAME=plain.txt; size=10", "filename", "plain.txt"},
      {"application/pdf; name=\"quoted \\\"x\\\".pdf\"", "name", "quoted \"x\".pdf"},
      {"application/pdf; name=unquoted with blanks.pdf ; x=1", "name", "unquoted with blanks.pdf"},
      {"attachment; filename*=UTF-8''%E2%82%AC.txt", "filename", "\u20ac.txt"},
      {"attachment; filename*=iso-8859-1'de'Gr%FC%DFe.txt", "filename", "Gr\u00fc\u00dfe.txt"},
      {"attachment; filename*0*=UTF-8''%E2%82%AC; filename*1=\" rest.txt\"", "filename", "\u20ac rest.txt"},
      {"attachment; filename*1*=%20b.txt; filename*0*=UTF-8''a", "filename", "a b.txt"},
      {"attachment; filename*0=\"long \"; filename*1=\"name\"; filename*2=\".txt\"", "filename", "long name.txt"},
      {"attachment; filename=\"=?UTF-8?B?Li4vZXZpbC50eHQ=?=\"", "filename", "../evil.txt"},
      {"multipart/mixed; boundary=\"==b==\"", "boundary", "==b=="},
      {"attachment; name=other.txt", "filename", ""},
      {"attachment", "filename", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(HeaderParameter(c.header, c.key), c.value) << c.header;
}

TEST(MailNames, FallbackNamesFromTheContentType) {
  struct Case {
    int n;
    const char* type;
    const char* name;
  } cases[] = {
      {1, "text/plain", "~noname1.txt"},
      {2, "TEXT/PLAIN; charset=us-ascii", "~noname2.txt"},
      {2, "image/jpeg", "~noname2.jpg"},
      {3, "application/pdf; x=1", "~noname3.pdf"},
      {4, "text/html", "~noname4.html"},
      {5, "image/png\"junk", "~noname5.png"},
      {6, "application/x-tar/extra", "~noname6.x-tar"},
      {7, "", "~noname7.txt"},
      {8, "application/", "~noname8.txt"},
      {9, "application/..\\..\\evil", "~noname9.evil"},
      {10, "application/a:b*c", "~noname10.abc"},
  };
  for (const Case& c : cases) EXPECT_EQ(FallbackName(c.n, c.type), c.name) << c.type;
}

// Hostile names: only a plain last component survives; nothing usable gives "" (and the scan
// then uses the ~noname name).
TEST(MailNames, HostileNamesBecomeOnePlainComponent) {
  struct Case {
    std::string raw;
    const char* safe;
  } cases[] = {
      {"../../evil.txt", "evil.txt"},
      {"C:\\Windows\\x.dll", "x.dll"},
      {"C:x.dll", "x.dll"},
      {"/etc/passwd", "passwd"},
      {"\\\\server\\share\\f.txt", "f.txt"},
      {"a\x01"
       "b",
       "ab"},
      {"tab\there\x7f.txt", "tabhere.txt"},
      {"c1\xc2\x85x.txt", "c1x.txt"},
      {"what<>:\"|?*.txt", "what.txt"},
      {" . dotted . ", "dotted"},
      {"file.txt:stream", "file.txtstream"},
      {"Gr\u00fc\u00dfe \u20ac.txt", "Gr\u00fc\u00dfe \u20ac.txt"},
      {"CON", ""},
      {"con", ""},
      {"nul.txt", ""},
      {"NUL .txt", ""},
      {"Com1.log", ""},
      {"LPT9", ""},
      {"COM0.txt", "COM0.txt"},
      {"console.txt", "console.txt"},
      {"..", ""},
      {".", ""},
      {"   ", ""},
      {"", ""},
      {"dir/", ""},
      {"../", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(SafeName(c.raw), c.safe) << c.raw;

  // An encoded word hiding a path is decoded first, then made safe.
  EXPECT_EQ(SafeName(DecodeEncodedWords("=?UTF-8?B?Li4vZXZpbC50eHQ=?=")), "evil.txt");
  // Very long names are cut on a character boundary.
  std::string long_name;
  for (int i = 0; i < 200; ++i) long_name += "\u00e9";
  const std::string cut = SafeName(long_name + ".txt");
  EXPECT_LE(cut.size(), 240u);
  EXPECT_EQ(cut.size() % 2, 0u);
  EXPECT_EQ(DecodeEncodedWords(cut), cut);  // still valid UTF-8: passed through unchanged
}

TEST(MailNames, OutputPathStaysInsideTheFolder) {
  const fs::path folder = fs::temp_directory_path() / "vp_mail_out";
  const std::string f = zip::U8String(folder);
  Attachment a;
  a.name = "report.pdf";
  EXPECT_EQ(zip::U8Path(AttachmentOutputPath(f, a)), folder / "report.pdf");
  a.name = "Gr\u00fc\u00dfe.txt";
  EXPECT_EQ(zip::U8Path(AttachmentOutputPath(f, a)).filename(), zip::U8Path("Gr\u00fc\u00dfe.txt"));
  // A record whose name was never made safe is refused, not joined.
  for (const char* bad : {"../evil.txt", "/etc/passwd", "a\\b", "..", "", "CON", "x:y", " lead"}) {
    a.name = bad;
    EXPECT_EQ(AttachmentOutputPath(f, a), "") << bad;
  }
}

}  // namespace
}  // namespace vp::mail
