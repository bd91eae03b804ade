// The packet header: creates the output and writes the type 2 packet header.
#include "packet_header_writer.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "address_forms.h"
#include "address_warnings.h"
#include "conversion_context.h"
#include "cut_field_warnings.h"
#include "packet_diagnostics.h"
#include "type2_bytes.h"
#include "type2_layout.h"
#include "type2plus_header.h"
#include "visible_form.h"

namespace {

using namespace type2_layout;

using HeaderBytes = unsigned char[TYPE2_HEADER_SIZE];

void put_origin(HeaderBytes& bytes, const NodeAddress& origin) noexcept {
  put_u16(bytes, Common::orig_node, origin.node);
  put_u16(bytes, Fsc0045::orig_point, origin.point);
  put_u16(bytes, Common::orig_net, origin.net);
  put_u16(bytes, Common::orig_zone, origin.zone);
  put_field(bytes, Fsc0045::orig_domain, Fsc0045::DOMAIN_WIDTH, origin.domain);
}

void put_destination(HeaderBytes& bytes, const NodeAddress& destination) noexcept {
  put_u16(bytes, Common::dest_node, destination.node);
  put_u16(bytes, Fsc0045::dest_point, destination.point);
  put_u16(bytes, Common::dest_net, destination.net);
  put_u16(bytes, Common::dest_zone, destination.zone);
  put_field(bytes, Fsc0045::dest_domain, Fsc0045::DOMAIN_WIDTH, destination.domain);
}

// The hook's result is the status it leaves.
std::int16_t fail(PacketStatus* status, PacketStatus code) noexcept {
  *status = code;
  return code;
}

std::int16_t fail_to_open(const ConversionContext* context, PacketStatus* status,
                          PacketStatus code) noexcept {
  if (code == PS_OPEN_ERROR) {
    std::fputs("\nOpen of ", stdout);
    pkt_print_visible(stdout, context->output.name(), pkt_output_form_of(STDOUT_FILENO));
    std::fputs(" failed.\n", stdout);
  }
  if (code == PS_NO_MEMORY)
    context->diagnostics.file_failure(context->output.name(), "out of memory");
  return fail(status, code);
}

// The warnings of pkt_warn_address for the command line's address `text`,
// which names the file of the warnings: the only address a conversion reads
// from elsewhere than the packet.
void warn_command_line_address(PacketDiagnostics& diagnostics, const char* text,
                               const AddressFindings& findings, bool domains_written) noexcept {
  for (int i = 0; i < findings.wrapped_count; ++i) {
    const AddressNumber& number = findings.wrapped[static_cast<std::size_t>(i)];
    diagnostics.file_warning(
        text, "the %s number %.*s is stored as %u", pkt_address_part_name(number.part),
        static_cast<int>(number.written.size()), number.written.data(), unsigned{number.stored});
  }
  if (pkt_domain_is_cut(domains_written, findings.domain_length))
    diagnostics.file_warning(text, "its domain is cut to %zu characters", DOMAIN_MAX);
}

// The bad header's report: no system call failed.
std::int16_t refuse_header(PacketDiagnostics& diagnostics, PacketStatus* status,
                           AddressSource source) noexcept {
  pkt_refuse_header_address(diagnostics, source);
  errno = 0;
  return fail(status, PS_BAD_PKT_HEADER);
}

}  // namespace

std::int16_t write_packet_header(ConversionContext* context, const PacketHeader* header,
                                 PacketStatus* status) {
  *status = PS_OK;

  // The header is accepted, its addresses included, before the old output
  // is touched: a header refused leaves it as it was.
  NodeAddress origin{};
  AddressFindings origin_findings{};
  if (!pkt_parse_header_address(header->from, &origin, &origin_findings))
    return refuse_header(context->diagnostics, status, AddressSource::PACKET_FROM);
  context->orig_addr = origin;

  NodeAddress destination = context->dest_addr;
  AddressFindings destination_findings{};
  if (header->to && !pkt_parse_header_address(header->to, &destination, &destination_findings)) {
    std::fputs("\nTo: field grunged; bad packet\n", stdout);
    return refuse_header(context->diagnostics, status, AddressSource::PACKET_TO);
  }
  context->pkt_dest_addr = destination;

  // The old output goes next, unless it is something that must be left
  // alone; the new one is created with its header only once the addresses
  // are known, so that it is a complete packet from the moment it appears.
  const PacketStatus prepared = context->output.prepare(context->diagnostics);
  if (prepared != PS_OK) return fail_to_open(context, status, prepared);

  const bool domains_written = context->header_layout == PacketHeaderLayout::TYPE_2_2;
  pkt_warn_address(context->diagnostics, AddressSource::PACKET_FROM, origin_findings,
                   domains_written);
  // The command line's address is written only where the header names no
  // destination.
  if (header->to) {
    pkt_warn_address(context->diagnostics, AddressSource::PACKET_TO, destination_findings,
                     domains_written);
  } else {
    NodeAddress parsed_again{};
    AddressFindings findings{};
    pkt_parse_either_address(context->dest_text, &parsed_again, &findings);
    warn_command_line_address(context->diagnostics, context->dest_text, findings, domains_written);
  }

  HeaderBytes bytes{};
  const char* password = header->password ? header->password->c_str() : nullptr;
  if (context->header_layout == PacketHeaderLayout::TYPE_2PLUS) {
    put_type2plus_header(bytes, origin, destination, password,
                         packet_time(context->source_date_epoch));
  } else {
    put_u16(bytes, Fsc0045::sub_version, 2);
    put_u16(bytes, Common::packet_type, 2);
    if (password) put_field(bytes, Common::password, Common::PASSWORD_WIDTH, password);
    put_origin(bytes, origin);
    put_destination(bytes, destination);
  }
  pkt_warn_cut_password(context->diagnostics, *header);

  const PacketStatus created = context->output.create(bytes, context->diagnostics);
  if (created != PS_OK) return fail_to_open(context, status, created);
  return 0;
}
