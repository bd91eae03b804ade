// The widths of the type 2 fields that texts are cut to, and the warnings
// about texts that do not fit.
#pragma once

#include <cstddef>

#include "conversion_context.h"
#include "packet_records.h"

inline constexpr std::size_t USER_NAME_MAX = 35;  // the names of to_user and from_user
inline constexpr std::size_t SUBJECT_MAX = 71;
inline constexpr std::size_t PASSWORD_MAX = 8;  // the packet header's password

// One warning for each of the message's names and its subject that its
// record cuts.
void warn_cut_message_fields(const ConversionContext* context,
                             const MessageHeader* message) noexcept;

// A warning when the packet's password is cut.
void warn_cut_password(const ConversionContext* context, const PacketHeader* header) noexcept;
