// How a failed check shows a node address, so that a mismatch names the
// field that differs.
#pragma once

#include <cstdio>
#include <ostream>

#include "node_address.h"

// The numbers, then every byte of the domain, those that are not printable
// (the NUL and what follows it) as hexadecimal escapes. Found by GoogleTest
// through the address's namespace.
inline void PrintTo(const NodeAddress& address, std::ostream* out) {
  *out << address.zone << ':' << address.net << '/' << address.node << '.' << address.point
       << " domain \"";
  for (const char c : address.domain) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F) {
      *out << c;
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", byte);
      *out << escape;
    }
  }
  *out << '"';
}
