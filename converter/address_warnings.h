// Warnings about addresses whose record holds other than their text says:
// numbers outside 0 to 65535, which the record keeps modulo 65536, and
// domains longer than the 8 characters of the 2.2 header's fields.
#pragma once

#include "command_line_address.h"
#include "conversion_context.h"

// Where an address text comes from, for the warnings' wording.
enum class AddressSource {
  PACKET_FROM,  // the packet header's From and To lines
  PACKET_TO,
  MESSAGE_FROM,  // a message's From and To lines
  MESSAGE_TO,
};

// One warning for each number of the address `text` that its record holds
// otherwise, and, for the packet header's lines, one where its domain is cut
// in the header written (only the 2.2 header holds a domain). Of a message's
// From and To lines, `text` is the address part behind the "@".
void warn_address(const ConversionContext* context, AddressSource source,
                  const char* text) noexcept;

// The same for the command line's address `text`, with what its parse found.
void warn_command_line_address(const ConversionContext* context, const char* text,
                               const AddressFindings& findings) noexcept;
