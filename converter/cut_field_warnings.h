// The widths of the type 2 fields that texts are cut to, and the warnings
// about texts that do not fit.
#pragma once

#include <cstddef>

#include "conversion_context.h"
#include "packet_records.h"

inline constexpr std::size_t USER_NAME_MAX = 35;  // the names of to_user and from_user
inline constexpr std::size_t SUBJECT_MAX = 71;
inline constexpr std::size_t PASSWORD_MAX = 8;  // the packet header's password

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
  if (context->diagnostics != nullptr &&
      (longer(message->to, USER_NAME_MAX + 1) || longer(message->from, USER_NAME_MAX + 1) ||
       longer(message->subject, SUBJECT_MAX)))
    report_cut_message_fields(context, message);
}

// A warning when the packet's password is cut.
void warn_cut_password(const ConversionContext* context, const PacketHeader* header) noexcept;
