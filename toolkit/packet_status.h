// Status codes reported by every toolkit operation, and their printed report.
#pragma once

#include <cstdint>
#include <cstdio>

// A signed 16-bit code, always handed as a pointer to the caller's variable.
using PacketStatus = std::int16_t;

inline constexpr PacketStatus PS_OK = 0;
inline constexpr PacketStatus PS_NO_MEMORY = 1;
inline constexpr PacketStatus PS_OPEN_ERROR = 2;
inline constexpr PacketStatus PS_READ_ERROR = 3;
inline constexpr PacketStatus PS_BAD_PKT_HEADER = 4;
inline constexpr PacketStatus PS_BAD_MSG_HEADER = 5;
inline constexpr PacketStatus PS_NOT_TYPE3 = 6;
inline constexpr PacketStatus PS_WRITE_ERROR = 7;
inline constexpr PacketStatus PS_SEEK_ERROR = 8;
inline constexpr PacketStatus PS_END_OF_PKT = 9;

// The report text of a code from 0 to 9, or nullptr for any other code.
const char* pkt_status_text(PacketStatus code) noexcept;

// Prints the report for `code` on `stream`, with errno as it stands now.
void pkt_report_error(std::FILE* stream, PacketStatus code) noexcept;

// Prints the report for `code` on standard output.
void print_pkt_error(PacketStatus code) noexcept;
