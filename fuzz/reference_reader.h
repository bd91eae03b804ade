// The reading of a type 3 packet written out once more, over the bytes in
// memory, for the packet fuzz targets to compare the toolkit's loop against:
// which messages reach the hooks, in which chunks, and the final status.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace fuzz {

using Field = std::optional<std::string>;  // absent, or a non-empty text

struct Extension {
  std::string name;
  Field value;
};

struct ReferencePacketHeader {
  Field from, to, creator, password, area;
  std::vector<Extension> extensions;
};

struct ReferenceMessage {
  Field from, to, subject, date, area, id, ref;
  std::vector<Extension> extensions;
  std::vector<std::string> chunks;  // as handed to the hooks, a final NUL included
};

// What the program's hooks decide, as far as the loop cares: whether the
// packet header and each message are taken. A refusal stops the processing
// with the status it gives.
struct ReferenceHooks {
  std::function<std::int16_t(const ReferencePacketHeader&)> packet_header_refusal;
  std::function<std::int16_t(const ReferencePacketHeader&, const ReferenceMessage&)>
      message_refusal;
};

struct ReferenceRun {
  std::int16_t status = 0;
  std::int32_t count = 0;  // messages handed to on_message_start
  bool header_read = false;
  ReferencePacketHeader header;
  std::vector<ReferenceMessage> messages;  // those taken, with all their chunks
};

ReferenceRun reference_process(const std::uint8_t* data, std::size_t size,
                               const ReferenceHooks& hooks);

}  // namespace fuzz
