// The names of the attribute word's bits (FTS-0001), which the listing, the
// JSON lines and the summary share.
#pragma once

#include <cstdint>

// Lowest bit first; bit 10 has none.
inline constexpr const char* ATTRIBUTE_NAMES[16] = {"Private",
                                                    "Crash",
                                                    "Received",
                                                    "Sent",
                                                    "FileAttached",
                                                    "InTransit",
                                                    "Orphan",
                                                    "KillSent",
                                                    "Local",
                                                    "HoldForPickup",
                                                    "Bit10",
                                                    "FileRequest",
                                                    "ReturnReceiptRequest",
                                                    "IsReturnReceipt",
                                                    "AuditRequest",
                                                    "FileUpdateRequest"};

// Whether bit `bit` (0 to 15) of `attribute` is set.
inline bool attribute_bit_set(std::uint16_t attribute, unsigned bit) noexcept {
  return (static_cast<unsigned>(attribute) >> bit & 1u) != 0;
}
