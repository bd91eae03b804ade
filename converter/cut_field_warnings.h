// The warnings about texts that do not fit the type 2 fields they are cut
// to, and the most characters each field takes.
#pragma once

#include <cstddef>

#include "conversion_context.h"
#include "packet_records.h"
#include "type2_layout.h"

// The names of to_user and from_user, and the subject, each with its NUL
// within the field's width.
inline constexpr std::size_t USER_NAME_MAX = type2_layout::PackedMessage::TO_USER_WIDTH - 1;
inline constexpr std::size_t SUBJECT_MAX = type2_layout::PackedMessage::SUBJECT_WIDTH - 1;
static_assert(type2_layout::PackedMessage::FROM_USER_WIDTH - 1 == USER_NAME_MAX);
// The packet header's password, which fills its field without a NUL.
inline constexpr std::size_t PASSWORD_MAX = type2_layout::Common::PASSWORD_WIDTH;

// The warnings of warn_cut_message_fields, for a message with a text long
// enough to be cut.
void report_cut_message_fields(const ConversionContext* context,
                               const MessageHeader* message) noexcept;

// One warning for each of the message's names and its subject that its
// record cuts. Most texts are too short for that, which is told without a
// call: a name is cut only in a text that is longer than its field.
inline void warn_cut_message_fields(const ConversionContext* context,
                                    const MessageHeader* message) noexcept {
  const auto longer = [](const Text& text, std::size_t width) {
    return text && text->size() > width;
  };
  if (longer(message->to, USER_NAME_MAX + 1) || longer(message->from, USER_NAME_MAX + 1) ||
      longer(message->subject, SUBJECT_MAX))
    report_cut_message_fields(context, message);
}

// A warning when the packet's password is cut.
void warn_cut_password(const ConversionContext* context, const PacketHeader* header) noexcept;
