// Fuzz target: pkt_split_id, compared with the split worked out from the
// forms of an ID. The input
// is the ID text, then a NUL and the address text; without a NUL there is
// no address text.
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "fuzz_support.h"
#include "reference_number.h"
#include "text_helpers.h"

namespace {

struct Split {
  bool found = false;
  std::string origin;
  std::int32_t serial = 0;
};

// The split as the ID's forms give it, on whole texts:
//   " serial": the origin is the message's address, behind its "@" if it
//     has one; there is none without an address;
//   "\"origin\" serial": the origin runs from the opening quote to the last
//     quote of the first run of quotes after it;
//   "origin serial": the origin runs to the first blank; none without one.
// The serial is the number rule applied behind the origin, blanks and
// quotes skipped; the origin is cut to the room of its buffer.
Split reference_split(const std::string& id, const std::optional<std::string>& address) {
  Split split;
  if (id.empty()) return split;
  std::size_t serial_at = 0;
  if (id.front() == ' ') {
    if (!address || address->empty()) return split;
    split.origin = address->substr(address->find('@') + 1);  // npos + 1: all of it
    serial_at = id.find_first_not_of(' ');
  } else {
    std::size_t end = std::string::npos;
    if (id.front() == '"') {
      const std::size_t run = id.find('"', 1);
      if (run != std::string::npos) {
        const std::size_t after_run = id.find_first_not_of('"', run);
        end = (after_run == std::string::npos ? id.size() : after_run) - 1;
      }
    } else {
      end = id.find(' ');
    }
    if (end == std::string::npos) return split;
    split.origin = id.substr(0, end);
    serial_at = id.find_first_not_of(" \"", end);
  }
  split.found = true;
  split.origin.resize(std::min<std::size_t>(split.origin.size(), ID_TEXT_SIZE - 1));
  const std::string serial_text = serial_at == std::string::npos ? "" : id.substr(serial_at);
  split.serial = static_cast<std::int32_t>(fuzz::reference_number(serial_text.c_str()));
  return split;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string id = fuzz::text_of(data, size);
  const bool has_address = id.size() < size;
  const std::string address =
      has_address ? fuzz::text_of(data + id.size() + 1, size - id.size() - 1) : std::string();
  const char* address_text = has_address ? address.c_str() : nullptr;

  const Split expected =
      reference_split(id, has_address ? std::optional<std::string>(address) : std::nullopt);
  constexpr std::int32_t UNTOUCHED = -123456789;
  std::int32_t serial = UNTOUCHED;
  const char* origin = pkt_split_id(id.c_str(), address_text, &serial);

  FUZZ_CHECK_EQUAL(origin != nullptr, expected.found);
  if (origin == nullptr) {
    FUZZ_CHECK_EQUAL(serial, UNTOUCHED);  // left as it was
    return 0;
  }
  FUZZ_CHECK(std::strlen(origin) <= static_cast<std::size_t>(ID_TEXT_SIZE - 1));
  FUZZ_CHECK_EQUAL(std::string(origin), expected.origin);
  FUZZ_CHECK_EQUAL(serial, expected.serial);
  return 0;
}
