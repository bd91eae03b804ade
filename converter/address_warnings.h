// Warnings about addresses whose record holds other than their text says:
// numbers outside 0 to 65535, which the record keeps modulo 65536, domains
// longer than the 8 characters of the 2.2 header's fields, and a message's
// From or To text that names no user or no address, for which the record
// takes a default name or the packet's address.
#pragma once

#include <string_view>

#include "address_forms.h"
#include "addressed_text.h"
#include "conversion_context.h"

// Where an address text comes from, for the warnings' wording.
enum class AddressSource {
  PACKET_FROM,  // the packet header's From and To lines
  PACKET_TO,
  MESSAGE_FROM,  // a message's From and To lines
  MESSAGE_TO,
};

// One warning for each number of the address parsed from a text of
// `source` that its record holds otherwise, as its parse's `findings` tell,
// and, for the packet header's lines, one where its domain is cut in the
// header written (only the 2.2 header holds a domain).
void warn_address(const ConversionContext* context, AddressSource source,
                  const AddressFindings& findings) noexcept;

// The same for the command line's address `text`, with what its parse found.
void warn_command_line_address(const ConversionContext* context, const char* text,
                               const AddressFindings& findings) noexcept;

// The warnings about a message's From or To `text`, split at its first "@"
// into `split`, whose address part `parsed` or not: its numbers outside
// their range, or, where it names no user or no address, the default name
// and the packet's address `instead` that the record holds.
void warn_message_address(const ConversionContext* context, AddressSource source,
                          std::string_view text, const AddressedText& split, bool parsed,
                          const NodeAddress& instead) noexcept;
