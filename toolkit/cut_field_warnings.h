// The warnings of a conversion into a type 2 packet about texts that do not
// fit the fields they are cut to, and the most characters each field takes.
#pragma once

#include <cstddef>

#include "addressed_text.h"
#include "packet_diagnostics.h"
#include "packet_records.h"
#include "type2_layout.h"

// The names of to_user and from_user, and the subject, each with its NUL
// within the field's width.
inline constexpr std::size_t USER_NAME_MAX = type2_layout::PackedMessage::TO_USER_WIDTH - 1;
inline constexpr std::size_t SUBJECT_MAX = type2_layout::PackedMessage::SUBJECT_WIDTH - 1;
static_assert(type2_layout::PackedMessage::FROM_USER_WIDTH - 1 == USER_NAME_MAX);
// The packet header's password, which fills its field without a NUL.
inline constexpr std::size_t PASSWORD_MAX = type2_layout::Common::PASSWORD_WIDTH;

// The warnings of pkt_warn_cut_message_fields, for a message with a text
// long enough to be cut.
void pkt_report_cut_message_fields(PacketDiagnostics& diagnostics, const MessageHeader& message,
                                   const AddressedText& from, const AddressedText& to) noexcept;

// One warning for each of the message's names and its subject that its
// record cuts: the names of its From and To texts, as `from` and `to` split
// them, and its subject. Most are too short for that, which is told
// without a call.
inline void pkt_warn_cut_message_fields(PacketDiagnostics& diagnostics,
                                        const MessageHeader& message, const AddressedText& from,
                                        const AddressedText& to) noexcept {
  if (from.name.size() > USER_NAME_MAX || to.name.size() > USER_NAME_MAX ||
      (message.subject && message.subject->size() > SUBJECT_MAX))
    pkt_report_cut_message_fields(diagnostics, message, from, to);
}

// A warning when the packet's password is cut.
void pkt_warn_cut_password(PacketDiagnostics& diagnostics, const PacketHeader& header) noexcept;
