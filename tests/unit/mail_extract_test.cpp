// Extraction of scanned attachments: every fixture row byte for byte, the decoders' edge cases,
// and the rules around the output file (ask before replacing, nothing half-written left behind).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "mail/attachments.h"
#include "mail/mail_format.h"
#include "zip/u8path.h"

namespace vp::mail {
namespace {

namespace fs = std::filesystem;

const std::string kFixtures = VP_SOURCE_DIR "/tests/fixtures/mail/";

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

class MailExtract : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("vp_mailx_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "out");
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Write(const std::string& name, const std::string& data) {
    std::ofstream(dir_ / name, std::ios::binary).write(data.data(), std::streamsize(data.size()));
    return zip::U8String(dir_ / name);
  }
  std::string Out(const std::string& name) const { return zip::U8String(dir_ / "out" / name); }
  std::vector<std::string> OutFiles() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_ / "out")) names.push_back(zip::U8String(e.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
  }
  fs::path dir_;
};

TEST_F(MailExtract, EveryFixtureRowMatchesItsSourceByteForByte) {
  struct Case {
    const char* mail;
    size_t rows;
  } cases[] = {{"basic", 3}, {"unnamed", 3}, {"nested", 4}, {"names", 5}, {"uu", 1}, {"news", 2}, {"noclose", 1}};
  for (const Case& c : cases) {
    const std::string path = kFixtures + c.mail + ".eml";
    const ScanResult r = ScanAttachments(path);
    ASSERT_EQ(r.attachments.size(), c.rows) << c.mail;
    for (const Attachment& a : r.attachments) {
      const std::string out = Out(std::string(c.mail) + "." + std::to_string(a.index));
      const ExtractResult x = ExtractAttachment(path, a, out, {});
      ASSERT_EQ(x.status, ExtractStatus::kWritten) << c.mail << " " << a.name;
      const std::string want = ReadAll(kFixtures + "expected/" + c.mail + "." + std::to_string(a.index));
      EXPECT_EQ(ReadAll(out), want) << c.mail << " " << a.name;
      EXPECT_EQ(x.bytes_written, want.size());
    }
  }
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

TEST_F(MailExtract, LineEndsOfEveryKindDecodeTheSame) {
  for (const char* mail : {"basic", "nested", "news"}) {
    const std::string lf = ReadAll(kFixtures + mail + ".eml");
    for (const char* end : {"\r\n", "\r", "\n\r"}) {
      const std::string path = Write("mail.eml", WithLineEnds(lf, end));
      const ScanResult r = ScanAttachments(path);
      for (const Attachment& a : r.attachments) {
        const std::string out = Out("x");
        fs::remove(zip::U8Path(out));
        ASSERT_EQ(ExtractAttachment(path, a, out, {}).status, ExtractStatus::kWritten);
        EXPECT_EQ(ReadAll(out), ReadAll(kFixtures + "expected/" + mail + "." + std::to_string(a.index)))
            << mail << " " << a.name << " line end " << int(end[0]) << "," << int(end[1]);
      }
    }
  }
}

TEST_F(MailExtract, BatchWritesEachRowUnderItsNameEvenWhenNamesRepeat) {
  const std::string mail =
      Write("dup.eml",
            "Content-Type: multipart/mixed; boundary=d\n\n--d\nContent-Type: text/plain; name=same.txt\n"
            "Content-Transfer-Encoding: base64\n\nb25l\n--d\nContent-Type: text/plain; name=same.txt\n"
            "Content-Transfer-Encoding: base64\n\ndHdv\n--d\nContent-Type: text/plain; name=\"../../same2.txt\"\n"
            "Content-Transfer-Encoding: quoted-printable\n\nthree=\n--d--\n");
  const ScanResult r = ScanAttachments(mail);
  ASSERT_EQ(r.attachments.size(), 3u);
  // Each record extracts its own part, whatever the name says.
  ASSERT_EQ(ExtractAttachment(mail, r.attachments[1], Out("second"), {}).status, ExtractStatus::kWritten);
  EXPECT_EQ(ReadAll(Out("second")), "two");
  fs::remove(Out("second"));

  std::vector<std::string> asked;
  ExtractHooks hooks;
  hooks.ask_replace = [&](const std::string& p) {
    asked.push_back(p);
    return true;
  };
  const ExtractResult x = ExtractAttachments(mail, r.attachments, zip::U8String(dir_ / "out"), hooks);
  EXPECT_EQ(x.status, ExtractStatus::kWritten);
  EXPECT_EQ(asked, std::vector<std::string>{Out("same.txt")});
  EXPECT_EQ(ReadAll(Out("same.txt")), "two");
  EXPECT_EQ(ReadAll(Out("same2.txt")), "three");
  EXPECT_EQ(OutFiles(), (std::vector<std::string>{"same.txt", "same2.txt"}));
  EXPECT_FALSE(fs::exists(dir_ / "same2.txt"));

  EXPECT_EQ(ExtractAttachments(mail, {}, zip::U8String(dir_ / "out"), hooks).status, ExtractStatus::kWritten);
}

TEST_F(MailExtract, ExistingOutputIsReplacedOnlyWhenTheUserSaysSo) {
  const std::string mail = kFixtures + "basic.eml";
  const ScanResult r = ScanAttachments(mail);
  const Attachment& bin = r.attachments[1];
  Write("out/data.bin", "keep me");
  int asked = 0;
  ExtractHooks no;
  no.ask_replace = [&](const std::string& p) {
    ++asked;
    EXPECT_EQ(p, Out("data.bin"));
    return false;
  };
  EXPECT_EQ(ExtractAttachment(mail, bin, Out("data.bin"), no).status, ExtractStatus::kDeclined);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(ReadAll(Out("data.bin")), "keep me");
  // Without a hook nothing is replaced either.
  EXPECT_EQ(ExtractAttachment(mail, bin, Out("data.bin"), {}).status, ExtractStatus::kDeclined);
  EXPECT_EQ(OutFiles(), std::vector<std::string>{"data.bin"});

  ExtractHooks yes;
  yes.ask_replace = [](const std::string&) { return true; };
  EXPECT_EQ(ExtractAttachment(mail, bin, Out("data.bin"), yes).status, ExtractStatus::kWritten);
  EXPECT_EQ(ReadAll(Out("data.bin")), ReadAll(kFixtures + "expected/basic.1"));
  EXPECT_EQ(OutFiles(), std::vector<std::string>{"data.bin"});
}

TEST_F(MailExtract, FailuresLeaveNoOutputBehind) {
  const ScanResult unknown = ScanAttachments(kFixtures + "unknown.eml");
  ASSERT_EQ(unknown.attachments.size(), 1u);
  const ExtractResult u = ExtractAttachment(kFixtures + "unknown.eml", unknown.attachments[0], Out("packed.gz"), {});
  EXPECT_EQ(u.status, ExtractStatus::kUnknownEncoding);
  EXPECT_EQ(u.encoding_name, "x-gzip64");

  // Cancelled half way through a large part.
  std::string big =
      "Content-Type: multipart/mixed; boundary=c\n\n--c\nContent-Type: application/octet-stream; name=big\n"
      "Content-Transfer-Encoding: base64\n\n";
  for (int i = 0; i < 40000; ++i)
    big += "QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVphYmNkZWZnaGlqa2xtbm9wcXJzdHV2d3h5ejAxMjM0\n";
  big += "--c--\n";
  const std::string mail = Write("big.eml", big);
  const ScanResult r = ScanAttachments(mail);
  ASSERT_EQ(r.attachments.size(), 1u);
  ExtractHooks cancel;
  int polls = 0;
  uint64_t last_done = 0, last_total = 0;
  cancel.cancel = [&] { return ++polls == 2; };
  cancel.progress = [&](uint64_t done, uint64_t total) {
    last_done = done;
    last_total = total;
  };
  EXPECT_EQ(ExtractAttachment(mail, r.attachments[0], Out("big"), cancel).status, ExtractStatus::kCancelled);
  EXPECT_GT(last_done, 0u);
  EXPECT_EQ(last_total, r.attachments[0].size_hint);
  EXPECT_LT(last_done, last_total);

  // A folder that does not exist: the temporary file cannot be made.
  EXPECT_EQ(ExtractAttachment(mail, r.attachments[0], zip::U8String(dir_ / "missing" / "big"), {}).status,
            ExtractStatus::kCreateFailed);
  EXPECT_TRUE(OutFiles().empty());
}

TEST_F(MailExtract, ChangedMailIsNotDecodedFromAStaleRecord) {
  const std::string original = ReadAll(kFixtures + "basic.eml");
  const std::string mail = Write("m.eml", original);
  const ScanResult r = ScanAttachments(mail);
  ASSERT_EQ(r.attachments.size(), 3u);
  Write("m.eml", "X" + original);  // one byte more: every offset has moved
  EXPECT_EQ(ExtractAttachment(mail, r.attachments[1], Out("data.bin"), {}).status, ExtractStatus::kNotFound);
  // Same size, offset no longer at a line start.
  Attachment moved = r.attachments[1];
  Write("m.eml", original);
  const ScanResult again = ScanAttachments(mail);
  moved = again.attachments[1];
  moved.body_offset += 1;
  EXPECT_EQ(ExtractAttachment(mail, moved, Out("data.bin"), {}).status, ExtractStatus::kNotFound);
  fs::remove(dir_ / "m.eml");
  EXPECT_EQ(ExtractAttachment(mail, again.attachments[1], Out("data.bin"), {}).status, ExtractStatus::kReadFailed);
  EXPECT_TRUE(OutFiles().empty());
}

std::string Payload(size_t n, uint32_t seed) {
  std::string out(n, '\0');
  for (char& c : out) {
    seed = seed * 1103515245u + 12345u;
    c = char(seed >> 23);
  }
  return out;
}

std::string Base64Of(const std::string& raw) {
  static const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i + 3 <= raw.size(); i += 3) {
    const uint32_t v = uint32_t(uint8_t(raw[i])) << 16 | uint32_t(uint8_t(raw[i + 1])) << 8 | uint8_t(raw[i + 2]);
    for (int k = 18; k >= 0; k -= 6) out += kAlphabet[(v >> k) & 63];
  }
  return out;
}

// A base64 part whose encoded body is exactly `body_len` bytes (76-character lines, the last one
// longer and padded with blanks), with a line of dashes and signs in the middle that is no boundary.
struct EdgePart {
  std::string body, payload;
};
EdgePart Base64Body(size_t body_len, const std::string& eol) {
  const std::string odd = "--::-" + eol;  // not the boundary; nothing in it is base64
  const size_t line = 76 + eol.size();
  const size_t full = (body_len - odd.size()) / line - 1;
  const size_t rest = body_len - odd.size() - full * line - eol.size();
  EdgePart p;
  p.payload = Payload(full * 57 + rest / 4 * 3, uint32_t(body_len));
  const std::string text = Base64Of(p.payload);
  for (size_t i = 0; i < full; ++i) {
    p.body += text.substr(i * 76, 76) + eol;
    if (i == full / 2) p.body += odd;
  }
  p.body += text.substr(full * 76) + std::string(rest % 4, ' ') + eol;
  return p;
}

// The scan reads from the start of the file and extraction from the start of the body, each in
// blocks of a megabyte: the boundary that ends a big base64 part may fall anywhere around either
// block edge, its line end split or whole, with every kind of line end.
TEST_F(MailExtract, BoundaryAroundAReadBlockEdgeEndsTheBase64Part) {
  constexpr size_t kBlock = size_t(1) << 20;
  for (const std::string eol : {"\n", "\r\n", "\r"}) {
    const std::string head = "Content-Type: multipart/mixed; boundary=\"edge\"" + eol + eol + "--edge" + eol +
                             "Content-Type: application/octet-stream; name=a.bin" + eol +
                             "Content-Transfer-Encoding: base64" + eol + eol;
    const std::string tail = "--edge" + eol + "Content-Type: text/plain; name=b.txt" + eol + eol + "after" + eol +
                             "--edge--" + eol;
    for (int d = -3; d <= 2; ++d) {
      // At the extraction's block edge (body start + 1 MiB), then at the scan's (file offset 1 MiB).
      for (const size_t body_len : {kBlock + size_t(d), kBlock + size_t(d) - head.size()}) {
        const EdgePart part = Base64Body(body_len, eol);
        const std::string mail = Write("edge.eml", head + part.body + tail);
        const ScanResult r = ScanAttachments(mail);
        const std::string what = "eol " + std::to_string(eol.size()) + eol.substr(0, 1) + " d " + std::to_string(d) +
                                 " len " + std::to_string(body_len);
        ASSERT_EQ(r.attachments.size(), 2u) << what;
        EXPECT_EQ(r.attachments[0].body_offset, head.size()) << what;
        EXPECT_EQ(r.attachments[0].size_hint, body_len) << what;
        EXPECT_EQ(r.attachments[1].name, "b.txt") << what;
        fs::remove(dir_ / "out" / "a");
        ASSERT_EQ(ExtractAttachment(mail, r.attachments[0], Out("a"), {}).status, ExtractStatus::kWritten) << what;
        EXPECT_TRUE(ReadAll(Out("a")) == part.payload) << what;
      }
    }
  }
}

// A uuencoded block of many data lines, among them lines the bulk paths must leave to the line by
// line code: one whose trailing blank was cut off, one with a CR inside that hides an "end", and a
// "begin" after it.
TEST_F(MailExtract, UuencodedLinesThatAreNotPlainDataLines) {
  auto uu_line = [](const std::string& raw) {
    std::string line(1, char(32 + raw.size()));
    for (size_t i = 0; i < raw.size(); i += 3) {
      const uint32_t v = uint32_t(uint8_t(raw[i])) << 16 | uint32_t(uint8_t(i + 1 < raw.size() ? raw[i + 1] : 0)) << 8 |
                         uint8_t(i + 2 < raw.size() ? raw[i + 2] : 0);
      for (int k = 18; k >= 0; k -= 6) line += char(32 + ((v >> k) & 63));
    }
    return line;
  };
  for (const std::string eol : {"\n", "\r\n", "\r", "\n\r"}) {
    std::string payload = Payload(45 * 2000, 7);
    payload[45 * 700 - 1] = '\0';  // the last character of line 700 is a blank: cut it off
    std::string post = "Subject: uu" + eol + eol + "begin 644 one.bin" + eol;
    std::string want;
    for (size_t i = 0; i < 2000; ++i) {
      std::string line = uu_line(payload.substr(i * 45, 45));
      if (i == 699) {
        ASSERT_EQ(line.back(), ' ');
        line.pop_back();
      }
      post += line + eol;
      want += payload.substr(i * 45, 45);
    }
    post += uu_line("abc") + eol + "`" + eol + "end" + eol;
    want += "abc";
    // Looks like a data line of 45 bytes, but a CR ends it early and "end" follows.
    const std::string hidden = "M" + std::string(56, '!') + "\rend";
    uint8_t short_line[64];
    const int n = DecodeUuLine(hidden.substr(0, 57), short_line);
    ASSERT_EQ(n, 45);
    post += "begin 644 two.bin" + eol + uu_line("xyz") + eol + hidden + eol + "begin 644 three.bin" + eol +
            uu_line("!") + eol + "end" + eol;
    const std::string mail = Write("post.txt", post);
    const ScanResult r = ScanAttachments(mail);
    std::vector<std::string> names;
    for (const Attachment& a : r.attachments) names.push_back(a.name);
    ASSERT_EQ(names, (std::vector<std::string>{"one.bin", "two.bin", "three.bin"})) << eol.size();
    // The second block ends at the hidden "end", not at the "begin" after it.
    EXPECT_EQ(r.attachments[1].body_offset + r.attachments[1].size_hint, post.find(hidden) + 58) << eol.size();
    const std::string outputs[][2] = {
        {"one", want},
        {"two", "xyz" + std::string(reinterpret_cast<char*>(short_line), 45)},
        {"three", "!"},
    };
    for (size_t i = 0; i < 3; ++i) {
      fs::remove(dir_ / "out" / outputs[i][0]);
      ASSERT_EQ(ExtractAttachment(mail, r.attachments[i], Out(outputs[i][0]), {}).status, ExtractStatus::kWritten);
      EXPECT_TRUE(ReadAll(Out(outputs[i][0])) == outputs[i][1]) << outputs[i][0] << " eol " << eol.size();
    }
  }
}

TEST(MailDecoders, Base64SkipsForeignCharactersAndStopsAtPadding) {
  struct Case {
    std::vector<std::string> pieces;
    std::string out;
  } cases[] = {
      {{"aGVsbG8="}, "hello"},
      {{"aGVs", "bG8gd29y", "bGQ="}, "hello world"},
      {{"aG", "VsbG8gIQ"}, "hello !"},  // a group split across lines; a last short group without its "="
      {{" a G V s\t", "*bG8=", "ignored"}, "hello"},
      {{"YQ==YQ=="}, "a"},
      {{""}, ""},
  };
  for (const Case& c : cases) {
    Base64Decoder d;
    std::string out;
    for (const std::string& p : c.pieces) {
      std::vector<uint8_t> buf(p.size() / 4 * 3 + 4);
      out.append(reinterpret_cast<char*>(buf.data()), d.Feed(p.data(), p.size(), buf.data()));
    }
    uint8_t tail[4];
    out.append(reinterpret_cast<char*>(tail), d.Finish(tail));
    EXPECT_EQ(out, c.out) << c.pieces[0];
  }
}

// Long runs of alphabet characters go through the bulk path sixteen at a time: every character of
// the alphabet decodes to its value, and a foreign character at any place of a run is skipped.
TEST(MailDecoders, Base64RunsDecodeLikeGroupsAndSkipForeignCharactersAnywhere) {
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  auto decode = [](const std::string& text) {
    Base64Decoder d;
    std::vector<uint8_t> buf(text.size() / 4 * 3 + 8);
    size_t n = d.Feed(text.data(), text.size(), buf.data());
    n += d.Finish(buf.data() + n);
    return std::string(reinterpret_cast<char*>(buf.data()), n);
  };
  // The alphabet twice: 128 characters, 96 bytes; each group of four checked by hand.
  const std::string run = alphabet + alphabet;
  const std::string bytes = decode(run);
  ASSERT_EQ(bytes.size(), 96u);
  for (size_t g = 0; g < 32; ++g) {
    uint32_t v = 0;
    for (size_t k = 0; k < 4; ++k) v = v << 6 | uint32_t(alphabet.find(run[g * 4 + k]));
    EXPECT_EQ(uint8_t(bytes[g * 3]), uint8_t(v >> 16)) << g;
    EXPECT_EQ(uint8_t(bytes[g * 3 + 1]), uint8_t(v >> 8)) << g;
    EXPECT_EQ(uint8_t(bytes[g * 3 + 2]), uint8_t(v)) << g;
  }
  for (size_t at = 0; at <= 64; ++at) {
    for (const char foreign : {'*', '\r', '-', '\x80', '\xff', '@', '[', '`', '{', ':'}) {
      std::string text = run;
      text.insert(at, 1, foreign);
      EXPECT_EQ(decode(text), bytes) << at << " " << int(uint8_t(foreign));
    }
  }
}

// A group carried over from the call before completes first; the run after it must still fit
// the room the callers give (a quarter less than the characters, plus four bytes).
TEST(MailDecoders, Base64RunAfterACarriedGroupStaysInsideItsBuffer) {
  for (size_t carried = 1; carried <= 3; ++carried) {
    Base64Decoder d;
    std::vector<uint8_t> first(8);
    ASSERT_EQ(d.Feed("QUJD", carried, first.data()), 0u);
    const std::string rest = std::string("QUJD").substr(carried) + std::string(64, 'Q');
    // Exactly the promised room, with guard bytes after it that must stay untouched.
    const size_t room = rest.size() / 4 * 3 + 4;
    std::vector<uint8_t> buf(room + 16, 0xEE);
    const size_t got = d.Feed(rest.data(), rest.size(), buf.data());
    EXPECT_EQ(got, 3u + 48u) << carried;
    for (size_t i = room; i < buf.size(); ++i) ASSERT_EQ(buf[i], 0xEE) << carried << " byte " << i;
  }
}

TEST(MailDecoders, QuotedPrintableLines) {
  struct Case {
    const char* line;
    const char* out;
    bool soft;
  } cases[] = {
      {"Gr=C3=BC=c3=9Fe", "Gr\u00fc\u00dfe", false},
      {"soft break=", "soft break", true},
      {"blanks dropped   \t", "blanks dropped", false},
      {"kept =20", "kept  ", false},
      {"=3D and =XY and =4", "= and =XY and =4", false},
      {"a = b", "a = b", false},
      {"=", "", true},
      {"", "", false},
  };
  for (const Case& c : cases) {
    std::string line = c.line;
    std::vector<uint8_t> buf(line.size() + 1);
    bool soft = false;
    const size_t n = DecodeQuotedPrintableLine(line, buf.data(), soft);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf.data()), n), c.out) << c.line;
    EXPECT_EQ(soft, c.soft) << c.line;
  }
}

TEST(MailDecoders, UuencodedLines) {
  struct Case {
    const char* line;
    int count;
    const char* out;
  } cases[] = {
      {"#86)C", 3, "abc"},
      {"%86)C9&4`", 5, "abcde"},
      {"%86)C9&4", 5, "abcde"},  // the blank the mailer cut off counts as 0
      {"`", -1, ""},
      {"end", -1, ""},
      {"", -1, ""},
      {"N86)C", -1, ""},  // 46: above the 45 a line can hold
  };
  for (const Case& c : cases) {
    uint8_t buf[64];
    const int n = DecodeUuLine(c.line, buf);
    EXPECT_EQ(n, c.count) << c.line;
    if (n > 0) {
      EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), size_t(n)), c.out) << c.line;
    }
  }
}

// The bulk decoder against the line decoder on full lines of every character, and a control
// character at each place of a full line, which must stop the run before that line.
TEST(MailDecoders, BulkUuLinesMatchTheLineDecoderAndStopAtControlCharacters) {
  std::string line = "M";
  for (int i = 0; i < 60; ++i) line += char(32 + (i * 37 + 11) % 65);  // every character, '`' too
  std::string block;
  for (int i = 0; i < 4; ++i) block += line + "\n";
  block += std::string(80, 'x');  // room after the last line for the bulk reads
  std::vector<uint8_t> out(block.size() + 64), one(64);
  size_t written = 0;
  ASSERT_EQ(DecodeUuLines(block, false, out.data(), written), 4 * 62u);
  ASSERT_EQ(written, 4 * 45u);
  ASSERT_EQ(DecodeUuLine(line, one.data()), 45);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(std::equal(one.begin(), one.begin() + 45, out.begin() + i * 45)) << i;
  for (size_t at = 1; at <= 60; ++at) {
    for (const char control : {'\r', '\0', '\x1f'}) {
      std::string bad = block;
      bad[62 + at] = control;  // in the second line
      EXPECT_EQ(DecodeUuLines(bad, false, out.data(), written), 62u) << at << " " << int(control);
      EXPECT_EQ(written, 45u) << at;
    }
  }
}

}  // namespace
}  // namespace vp::mail
