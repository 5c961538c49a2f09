// Copies one folder into another with the copy engine, as a folder item of a group, without
// prompts; used by copy_bench.sh to time the engine against cp -r.
#include <cstdio>
#include <string>

#include "core/messages.h"
#include "core/text.h"
#include "fileops/copy_engine.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: copy_bench SOURCE_PARENT FOLDER_NAME DESTINATION\n");
    return 2;
  }
  vp::SetMessageSink([](std::string_view text, std::string_view caption, unsigned) {
    std::fprintf(stderr, "%.*s: %.*s\n", int(caption.size()), caption.data(), int(text.size()), text.data());
    return int(vp::kAnswerOk);
  });
  vp::CopySession s(vp::Disk());
  s.copy_prompt = false;
  s.over_prompt = false;
  s.hooks.cancel_requested = [] { return false; };  // polled as the window side would
  s.hooks.progress = [](const vp::CopyProgress&) {};
  vp::CopyRequest r;
  r.source = argv[1];
  r.destination = argv[3];
  r.items = {{argv[2], true}};
  vp::CopyGroup(s, r);
  return vp::LastMessage().count == 0 && !s.cancelled ? 0 : 1;
}
