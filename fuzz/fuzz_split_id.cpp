// Fuzz target: pkt_split_id, compared with the split done by hand. The input
// is the ID text, then a NUL and the address text; without a NUL there is
// no address text.
#include <cstring>

#include "fuzz_support.h"
#include "reference_number.h"
#include "text_helpers.h"

namespace {

struct Split {
  bool found = false;
  std::string origin;
  std::int32_t serial = 0;
};

Split reference_split(const char* id, const char* address) {
  Split split;
  if (id == nullptr || *id == '\0') return split;
  const char* number = nullptr;
  if (*id == ' ') {
    if (address == nullptr || *address == '\0') return split;
    number = id;
    while (*number == ' ') ++number;
    const char* at = std::strchr(address, '@');
    split.origin = at != nullptr ? at + 1 : address;
  } else {
    const char* end = nullptr;
    if (*id == '"') {
      for (const char* p = id + 1; *p != '\0' && end == nullptr; ++p)
        if (*p == '"' && p[1] != '"') end = p;
    } else {
      end = std::strchr(id, ' ');
    }
    if (end == nullptr) return split;
    split.origin.assign(id, end);
    number = end;
    while (*number == ' ' || *number == '"') ++number;
  }
  split.found = true;
  split.origin = split.origin.substr(0, ID_TEXT_SIZE - 1);
  split.serial = static_cast<std::int32_t>(fuzz::reference_number(number));
  return split;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string id = fuzz::text_of(data, size);
  const bool has_address = id.size() < size;
  const std::string address =
      has_address ? fuzz::text_of(data + id.size() + 1, size - id.size() - 1) : std::string();
  const char* address_text = has_address ? address.c_str() : nullptr;

  const Split expected = reference_split(id.c_str(), address_text);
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
