// Warnings about texts cut to the width of their type 2 field.
#include "cut_field_warnings.h"

namespace {

// A name in front of the "@" of a From or To text that is longer than its
// field; a text without a name stands for none.
bool name_is_cut(const Text& text) noexcept {
  if (!text || (*text)[0] == '@') return false;
  const std::size_t at = text->find('@');
  return at != std::string::npos && at > USER_NAME_MAX;
}

}  // namespace

void report_cut_message_fields(const ConversionContext* context,
                               const MessageHeader* message) noexcept {
  if (name_is_cut(message->to))
    context->diagnostics.message_warning("its To name is cut to %zu characters", USER_NAME_MAX);
  if (name_is_cut(message->from))
    context->diagnostics.message_warning("its From name is cut to %zu characters", USER_NAME_MAX);
  if (message->subject && message->subject->size() > SUBJECT_MAX)
    context->diagnostics.message_warning("its Subject is cut to %zu characters", SUBJECT_MAX);
}

void warn_cut_password(const ConversionContext* context, const PacketHeader* header) noexcept {
  if (header->password && header->password->size() > PASSWORD_MAX)
    context->diagnostics.warning("the packet's password is cut to %zu characters", PASSWORD_MAX);
}
