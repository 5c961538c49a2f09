// Lists the attachments of a mail and extracts the largest one, as the window does for a row:
//   mail_bench <mail> <output>
// Exit code 0 when the attachment was written.
#include <cstdio>
#include <string>

#include "mail/attachments.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: mail_bench <mail> <output>\n");
    return 2;
  }
  const vp::mail::ScanResult scan = vp::mail::ScanAttachments(argv[1]);
  if (scan.status != vp::mail::ScanStatus::kOk || scan.attachments.empty()) {
    std::fprintf(stderr, "mail_bench: no attachment in %s\n", argv[1]);
    return 1;
  }
  const vp::mail::Attachment* largest = &scan.attachments[0];
  for (const vp::mail::Attachment& a : scan.attachments)
    if (a.size_hint > largest->size_hint) largest = &a;
  vp::mail::ExtractHooks hooks;
  hooks.ask_replace = [](const std::string&) { return true; };
  const vp::mail::ExtractResult r = vp::mail::ExtractAttachment(argv[1], *largest, argv[2], hooks);
  if (r.status != vp::mail::ExtractStatus::kWritten) {
    std::fprintf(stderr, "mail_bench: extraction failed (%d)\n", int(r.status));
    return 1;
  }
  return 0;
}
