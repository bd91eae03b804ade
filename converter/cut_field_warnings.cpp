// Warnings about texts cut to the width of their type 2 field.
#include "cut_field_warnings.h"

void report_cut_message_fields(const ConversionContext* context, const MessageHeader* message,
                               const AddressedText& from, const AddressedText& to) noexcept {
  if (to.name.size() > USER_NAME_MAX)
    context->diagnostics.message_warning("its To name is cut to %zu characters", USER_NAME_MAX);
  if (from.name.size() > USER_NAME_MAX)
    context->diagnostics.message_warning("its From name is cut to %zu characters", USER_NAME_MAX);
  if (message->subject && message->subject->size() > SUBJECT_MAX)
    context->diagnostics.message_warning("its Subject is cut to %zu characters", SUBJECT_MAX);
}

void warn_cut_password(const ConversionContext* context, const PacketHeader* header) noexcept {
  if (header->password && header->password->size() > PASSWORD_MAX)
    context->diagnostics.warning("the packet's password is cut to %zu characters", PASSWORD_MAX);
}
