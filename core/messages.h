#pragma once
// Every message the program shows goes through ShowMessage, so texts stay exact and tests can read
// them.  Portable code calls it directly; the Windows side installs a sink that shows a message box.
#include <string>
#include <string_view>

namespace vp {

// Flags use the values of the platform's message-box styles so the Windows sink passes them through.
enum MessageFlags : unsigned {
  kMsgOk = 0x0,
  kMsgOkCancel = 0x1,
  kMsgYesNoCancel = 0x3,
  kMsgYesNo = 0x4,
  kMsgIconStop = 0x10,
  kMsgIconQuestion = 0x20,
  kMsgIconExclamation = 0x30,
  kMsgIconInformation = 0x40,
};

// Answers, also with the platform's values.
enum MessageAnswer : int { kAnswerOk = 1, kAnswerCancel = 2, kAnswerYes = 6, kAnswerNo = 7 };

using MessageSink = int (*)(std::string_view text, std::string_view caption, unsigned flags);

// Installs the sink and returns the previous one.  Without a sink messages are only recorded.
MessageSink SetMessageSink(MessageSink sink);

int ShowMessage(std::string_view text, std::string_view caption, unsigned flags = kMsgOk);

// The last message shown (for tests of portable code).
struct RecordedMessage {
  std::string text;
  std::string caption;
  unsigned flags = 0;
  int count = 0;  // messages shown since the last ClearRecordedMessages
};
const RecordedMessage& LastMessage();
void ClearRecordedMessages();

}  // namespace vp
