/*
 * Keeps the last message shown in one module-level record, then hands the message to the installed
 * sink; with no sink installed it answers as if the first button were pressed. Tests read and
 * reset that record.
 */
#include "core/messages.h"

namespace vp {
namespace {
MessageSink g_sink = nullptr;
RecordedMessage g_last;
}  // namespace

MessageSink SetMessageSink(MessageSink sink) {
  MessageSink old = g_sink;
  g_sink = sink;
  return old;
}

int ShowMessage(std::string_view text, std::string_view caption, unsigned flags) {
  g_last.text = text;
  g_last.caption = caption;
  g_last.flags = flags;
  ++g_last.count;
  if (g_sink) return g_sink(text, caption, flags);
  // Unattended: the first (default) button.
  return (flags & 0xF) == kMsgYesNo || (flags & 0xF) == kMsgYesNoCancel ? kAnswerYes : kAnswerOk;
}

const RecordedMessage& LastMessage() {
  return g_last;
}

void ClearRecordedMessages() {
  g_last = RecordedMessage{};
}

}  // namespace vp
