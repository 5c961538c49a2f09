// The mail scan and decoders as the window uses them:
//   mail_bench <mail> <output>              lists the mail and extracts its largest attachment
//   mail_bench list <mail> <record>         lists the mail and keeps the largest attachment's record
//   mail_bench extract <mail> <record> <output>   extracts from a kept record (the row the user picked)
// Exit code 0 when the step succeeded.
#include <cstdio>
#include <fstream>
#include <string>

#include "mail/attachments.h"

namespace {

using vp::mail::Attachment;

bool Largest(const char* mail, Attachment& out) {
  const vp::mail::ScanResult scan = vp::mail::ScanAttachments(mail);
  if (scan.status != vp::mail::ScanStatus::kOk || scan.attachments.empty()) {
    std::fprintf(stderr, "mail_bench: no attachment in %s\n", mail);
    return false;
  }
  out = scan.attachments[0];
  for (const Attachment& a : scan.attachments)
    if (a.size_hint > out.size_hint) out = a;
  return true;
}

int Extract(const char* mail, const Attachment& a, const char* output) {
  vp::mail::ExtractHooks hooks;
  hooks.ask_replace = [](const std::string&) { return true; };
  const vp::mail::ExtractResult r = vp::mail::ExtractAttachment(mail, a, output, hooks);
  if (r.status != vp::mail::ExtractStatus::kWritten) {
    std::fprintf(stderr, "mail_bench: extraction failed (%d)\n", int(r.status));
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Attachment a;
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "list" && argc == 4) {
    if (!Largest(argv[2], a)) return 1;
    std::ofstream(argv[3]) << a.body_offset << ' ' << a.size_hint << ' ' << a.mail_size << ' ' << a.mail_mtime << ' '
                           << int(a.encoding) << '\n'
                           << a.boundary << '\n';
    return 0;
  }
  if (mode == "extract" && argc == 5) {
    std::ifstream in(argv[3]);
    int encoding = 0;
    in >> a.body_offset >> a.size_hint >> a.mail_size >> a.mail_mtime >> encoding;
    in.ignore(1);
    std::getline(in, a.boundary);
    if (!in) return 1;
    a.encoding = vp::mail::Encoding(encoding);
    return Extract(argv[2], a, argv[4]);
  }
  if (argc != 3) {
    std::fprintf(stderr,
                 "usage: mail_bench <mail> <output> | list <mail> <record> | extract <mail> <record> <output>\n");
    return 2;
  }
  if (!Largest(argv[1], a)) return 1;
  return Extract(argv[1], a, argv[2]);
}
