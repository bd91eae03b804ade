// Warnings about the numbers and domains of addresses.
#include "address_warnings.h"

#include <cstddef>

#include "node_address.h"

namespace {

constexpr std::size_t DOMAIN_MAX = DOMAIN_SIZE - 1;

const char* part_name(AddressPart part) noexcept {
  switch (part) {
    case AddressPart::ZONE:
      return "zone";
    case AddressPart::NET:
      return "net";
    case AddressPart::NODE:
      return "node";
    case AddressPart::POINT:
      return "point";
  }
  return "";
}

const char* address_name(AddressSource source) noexcept {
  switch (source) {
    case AddressSource::PACKET_FROM:
      return "the packet's From address";
    case AddressSource::PACKET_TO:
      return "the packet's To address";
    case AddressSource::MESSAGE_FROM:
      return "its From address";
    case AddressSource::MESSAGE_TO:
      return "its To address";
  }
  return "";
}

bool domain_is_cut(const ConversionContext* context, std::size_t length) noexcept {
  return context->header_layout == PacketHeaderLayout::TYPE_2_2 && length > DOMAIN_MAX;
}

}  // namespace

void warn_address(const ConversionContext* context, AddressSource source,
                  const char* text) noexcept {
  PacketDiagnostics& diagnostics = context->diagnostics;
  std::array<AddressNumber, 4> wrapped{};
  const bool of_message =
      source == AddressSource::MESSAGE_FROM || source == AddressSource::MESSAGE_TO;
  const int count = of_message ? pkt_find_wrapped_numbers_in_part(text, wrapped)
                               : pkt_find_wrapped_numbers(text, wrapped);
  for (int i = 0; i < count; ++i) {
    const AddressNumber& number = wrapped[static_cast<std::size_t>(i)];
    const auto length = static_cast<int>(number.written.size());
    const unsigned stored = number.stored;
    if (of_message)
      diagnostics.message_warning("the %s number %.*s of %s is stored as %u",
                                  part_name(number.part), length, number.written.data(),
                                  address_name(source), stored);
    else
      diagnostics.warning("the %s number %.*s of %s is stored as %u", part_name(number.part),
                          length, number.written.data(), address_name(source), stored);
  }
  // A message's domain is written nowhere.
  if (!of_message && domain_is_cut(context, pkt_domain_length(text)))
    diagnostics.warning("the domain of %s is cut to %zu characters", address_name(source),
                        DOMAIN_MAX);
}

void warn_command_line_address(const ConversionContext* context, const char* text,
                               const AddressFindings& findings) noexcept {
  PacketDiagnostics& diagnostics = context->diagnostics;
  for (int i = 0; i < findings.wrapped_count; ++i) {
    const AddressNumber& number = findings.wrapped[static_cast<std::size_t>(i)];
    diagnostics.file_warning(text, "the %s number %.*s is stored as %u", part_name(number.part),
                             static_cast<int>(number.written.size()), number.written.data(),
                             unsigned{number.stored});
  }
  if (domain_is_cut(context, findings.domain_length))
    diagnostics.file_warning(text, "its domain is cut to %zu characters", DOMAIN_MAX);
}
