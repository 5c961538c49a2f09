// The scan of mails and news posts made by Python's email package and binascii: which rows it
// lists, under which names and encodings, and that line ends of every kind give the same list.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "mail/attachments.h"
#include "zip/u8path.h"

namespace vp::mail {
namespace {

namespace fs = std::filesystem;

const std::string kFixtures = VP_SOURCE_DIR "/tests/fixtures/mail/";

struct Row {
  const char* name;
  Encoding encoding;
};

void ExpectRows(const std::string& file, const std::vector<Row>& want) {
  const ScanResult r = ScanAttachments(kFixtures + file);
  ASSERT_EQ(r.status, ScanStatus::kOk) << file;
  ASSERT_EQ(r.attachments.size(), want.size()) << file;
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(r.attachments[i].name, want[i].name) << file << " row " << i;
    EXPECT_EQ(r.attachments[i].encoding, want[i].encoding) << file << " row " << i;
    EXPECT_EQ(r.attachments[i].index, int(i));
  }
}

constexpr Encoding kText = Encoding::kText, kB64 = Encoding::kBase64, kQp = Encoding::kQuotedPrintable,
                   kUu = Encoding::kUuencode;

TEST(MailScan, ListsThePartsOfEachFixture) {
  // The text body of a multipart mail carries "7bit": it is an encoded part and so a row.
  ExpectRows("basic.eml", {{"~noname1.txt", kText}, {"data.bin", kB64}, {"notes.txt", kQp}});
  ExpectRows("unnamed.eml", {{"~noname1.txt", kText}, {"~noname2.jpg", kB64}, {"~noname3.pdf", kB64}});
  // mixed > alternative: neither container is a row; the forwarded message is one.
  ExpectRows("nested.eml",
             {{"~noname1.txt", kText}, {"~noname2.html", kText}, {"report.pdf", kB64}, {"~noname4.rfc822", kText}});
  ExpectRows("names.eml", {{"\u20ac Gr\u00fc\u00dfe und mehr.txt", kB64},
                           {"\u20ac price.txt", kB64},
                           {"Gr\u00fc\u00dfe.txt", kB64},
                           {"\u20acuro\u20ac.txt", kB64},
                           {"\u041f\u0440\u0438\u0432\u0435\u0442.txt", kB64}});
  ExpectRows("uu.eml", {{"picture.bin", kUu}});
  ExpectRows("news.eml", {{"part1.bin", kUu}, {"part2.txt", kUu}});
  ExpectRows("noclose.eml", {{"cut.bin", kB64}});
  ExpectRows("unknown.eml", {{"packed.gz", Encoding::kUnknown}});
}

TEST(MailScan, RecordsWhereEachBodyStartsAndEnds) {
  const ScanResult r = ScanAttachments(kFixtures + "basic.eml");
  ASSERT_EQ(r.attachments.size(), 3u);
  std::ifstream in(kFixtures + "basic.eml", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  const Attachment& bin = r.attachments[1];
  EXPECT_EQ(bin.boundary, "==outer-basic==");
  EXPECT_EQ(bin.raw_name, "data.bin");
  EXPECT_EQ(bin.content_type, "application/octet-stream");
  EXPECT_EQ(bin.encoding_name, "base64");
  EXPECT_EQ(text.compare(bin.body_offset, 8, "9bFlIkpY"), 0);
  // The encoded body runs up to the next boundary line.
  EXPECT_EQ(text.compare(bin.body_offset + bin.size_hint, 17, "--==outer-basic=="), 0);
  EXPECT_EQ(bin.mail_size, text.size());

  const ScanResult news = ScanAttachments(kFixtures + "news.eml");
  ASSERT_EQ(news.attachments.size(), 2u);
  EXPECT_EQ(news.attachments[1].boundary, "");
  EXPECT_EQ(news.attachments[1].raw_name, "part2.txt");
}

TEST(MailScan, MissingFileIsReported) {
  EXPECT_EQ(ScanAttachments(kFixtures + "no-such-mail.eml").status, ScanStatus::kOpenFailed);
}

class MailScanFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("vp_mailscan_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Write(const std::string& name, const std::string& data) {
    std::ofstream(dir_ / name, std::ios::binary).write(data.data(), std::streamsize(data.size()));
    return zip::U8String(dir_ / name);
  }
  fs::path dir_;
};

std::string ReadFixture(const std::string& name) {
  std::ifstream in(kFixtures + name, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

std::string WithLineEnds(const std::string& lf_text, const char* end) {
  std::string out;
  for (char c : lf_text) {
    if (c == '\n')
      out += end;
    else
      out += c;
  }
  return out;
}

TEST_F(MailScanFiles, EveryKindOfLineEndGivesTheSameRows) {
  for (const char* fixture : {"basic.eml", "nested.eml", "news.eml"}) {
    const std::string lf = ReadFixture(fixture);
    const ScanResult want = ScanAttachments(kFixtures + fixture);
    for (const char* end : {"\r\n", "\r", "\n\r"}) {
      const ScanResult got = ScanAttachments(Write("mail", WithLineEnds(lf, end)));
      ASSERT_EQ(got.attachments.size(), want.attachments.size()) << fixture;
      for (size_t i = 0; i < want.attachments.size(); ++i) {
        EXPECT_EQ(got.attachments[i].name, want.attachments[i].name) << fixture;
        EXPECT_EQ(got.attachments[i].encoding, want.attachments[i].encoding) << fixture;
      }
    }
  }
}

// A mail whose parts carry hostile names: every row gets a safe name, and the ones with
// nothing usable left get ~noname<N> by their place among the encoded parts.
TEST_F(MailScanFiles, HostileNamesGetSafeRows) {
  struct Case {
    std::string header_name;
    const char* row;
  } cases[] = {
      {"\"../../evil.txt\"", "evil.txt"},
      {"\"C:\\\\Windows\\\\x.dll\"", "x.dll"},
      {"\"/etc/passwd\"", "passwd"},
      {"\"a\x01"
       "b\"",
       "ab"},
      {"CON", "~noname5.txt"},
      {"nul.txt", "~noname6.txt"},
      {"\"..\"", "~noname7.txt"},
      {"\"   \"", "~noname8.txt"},
      {"\"=?UTF-8?B?Li4vZXZpbC50eHQ=?=\"", "evil.txt"},
  };
  std::string mail = "Content-Type: multipart/mixed; boundary=\"b\"\n\npreamble\n";
  for (const Case& c : cases)
    mail +=
        "--b\nContent-Type: text/plain\nContent-Transfer-Encoding: base64\n"
        "Content-Disposition: attachment; filename=" +
        c.header_name + "\n\naGk=\n";
  mail += "--b--\n";
  const ScanResult r = ScanAttachments(Write("hostile.eml", mail));
  ASSERT_EQ(r.attachments.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(r.attachments[i].name, cases[i].row) << i;
  EXPECT_EQ(r.attachments[0].raw_name, "../../evil.txt");
  EXPECT_EQ(r.attachments[8].raw_name, "../evil.txt");
}

TEST_F(MailScanFiles, StructureWithoutHeadersOrNames) {
  struct Case {
    const char* what;
    std::string mail;
    std::vector<std::string> rows;
  } cases[] = {
      // A plain mail: its text body is not an attachment.
      {"plain", "Subject: hi\nContent-Type: text/plain\n\nJust text.\n", {}},
      {"plain 7bit", "Subject: hi\nContent-Type: text/plain\nContent-Transfer-Encoding: 7bit\n\nJust text.\n", {}},
      // A single-part mail that is itself an encoded file.
      {"single base64",
       "Content-Type: application/pdf\nContent-Transfer-Encoding: base64\n\nJVBERg==\n",
       {"~noname1.pdf"}},
      // No multipart header (cut off): the first "--" line followed by a Content-Type is the boundary.
      {"probe",
       "--xyz\nContent-Type: image/png\nContent-Transfer-Encoding: base64\n\niVBO\n--xyz\n"
       "Content-Disposition: attachment; filename=b.txt\nContent-Type: text/plain\n\nhi\n--xyz--\n",
       {"~noname1.png", "b.txt"}},
      // "--" lines not followed by a Content-Type stay text, and a uu block after them is found.
      {"dashes", "Subject: x\n\n-- \n--not a boundary\ntext\nmore\nbegin 644 a.bin\n#86)C\n`\nend\n", {"a.bin"}},
      // A uuencoded block inside a multipart mail's text is not looked for.
      {"uu in mime",
       "Content-Type: multipart/mixed; boundary=q\n\n--q\nContent-Type: text/plain\n\n"
       "begin 644 a.bin\n#86)C\n`\nend\n--q--\n",
       {}},
      // "begin" needs an octal mode and a name.
      {"not uu", "Subject: x\n\nbegin 999 a.bin\nbegin 644\nbegin here\nBEGIN 600 B.BIN\n#86)C\nend\n", {"B.BIN"}},
      // mbox separator line before the headers.
      {"mbox",
       "From ann@example.org Mon Dec  7 10:00:00 2026\nContent-Type: multipart/mixed; boundary=m\n\n--m\n"
       "Content-Type: application/zip; name=a.zip\nContent-Transfer-Encoding: base64\n\nUEs=\n--m--\n",
       {"a.zip"}},
  };
  for (const Case& c : cases) {
    const ScanResult r = ScanAttachments(Write("m.eml", c.mail));
    std::vector<std::string> names;
    for (const Attachment& a : r.attachments) names.push_back(a.name);
    EXPECT_EQ(names, c.rows) << c.what;
  }
}

TEST_F(MailScanFiles, LongLinesAndHugeHeadersAreHandled) {
  // A header far longer than any buffer, and a body line longer than the read block.
  std::string mail =
      "Content-Type: multipart/mixed; boundary=z\n\n--z\nContent-Type: application/octet-stream;\n name=\"";
  mail += std::string(100000, 'n');
  mail += "\"\nContent-Transfer-Encoding: base64\n\n" + std::string(3 << 20, 'A') +
          "\n--z\n"
          "Content-Type: text/plain; name=after.txt\n\nx\n--z--\n";
  const ScanResult r = ScanAttachments(Write("long.eml", mail));
  ASSERT_EQ(r.attachments.size(), 2u);
  EXPECT_LE(r.attachments[0].name.size(), 240u);
  EXPECT_EQ(r.attachments[0].name.substr(0, 3), "nnn");
  EXPECT_EQ(r.attachments[0].size_hint, (3u << 20) + 1);
  EXPECT_EQ(r.attachments[1].name, "after.txt");
}

}  // namespace
}  // namespace vp::mail
