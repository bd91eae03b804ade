// The warnings about texts cut to the width of their type 2 field.
#include "cut_field_warnings.h"

void pkt_report_cut_message_fields(PacketDiagnostics& diagnostics, const MessageHeader& message,
                                   const AddressedText& from, const AddressedText& to) noexcept {
  if (to.name.size() > USER_NAME_MAX)
    diagnostics.message_warning({PacketNoteKind::name_cut, "To"},
                                "its To name is cut to %zu characters", USER_NAME_MAX);
  if (from.name.size() > USER_NAME_MAX)
    diagnostics.message_warning({PacketNoteKind::name_cut, "From"},
                                "its From name is cut to %zu characters", USER_NAME_MAX);
  if (message.subject && message.subject->size() > SUBJECT_MAX)
    diagnostics.message_warning({PacketNoteKind::subject_cut, "Subject"},
                                "its Subject is cut to %zu characters", SUBJECT_MAX);
}

void pkt_warn_cut_password(PacketDiagnostics& diagnostics, const PacketHeader& header) noexcept {
  if (header.password && header.password->size() > PASSWORD_MAX)
    diagnostics.warning_at({PacketNoteKind::password_cut, "Password"}, 0, 0,
                           "the packet's password is cut to %zu characters", PASSWORD_MAX);
}
