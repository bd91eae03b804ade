// Fuzz target: a whole type 3 packet (the input, its repeat marks expanded)
// listed through lumeno's hooks. The count, the status and the listing must
// be those that the reading and listing rules, applied by hand, give.
#include <cstdio>
#include <optional>
#include <string>

#include "display_line.h"
#include "fuzz_support.h"
#include "listing_writer.h"
#include "lumeno_context.h"
#include "open_descriptors.h"
#include "packet_loop.h"
#include "packet_status.h"
#include "reference_display_line.h"
#include "reference_reader.h"
#include "stdout_capture.h"

namespace {

using fuzz::Field;

std::string extension_lines(const std::vector<fuzz::Extension>& lines) {
  std::string out;
  for (const fuzz::Extension& line : lines)
    out += "\n" + line.name + (line.value ? " " + *line.value : "");
  return out;
}

std::string packet_header_listing(const std::string& name,
                                  const fuzz::ReferencePacketHeader& header) {
  std::string out;
  if (header.from)
    out += "\n\n ** Packet \"" + name + "\":\nFrom: " + *header.from + "\n";
  else
    out += " ** Packet \"" + name + "\":\nNo From; damaged packet\n";
  if (header.area) out += "Area: " + *header.area + "\n";
  out += header.to ? "To:  " + *header.to + "\n" : "To:   (Broadcast mail)\n";
  out += "Creator: " + *header.creator + "\n";
  // The password is a secret: only that there is one is shown.
  if (header.password) out += "Password: ********\n";
  return out + extension_lines(header.extensions);
}

// The date text in pieces by position, YYYY/MM/DD HH:MM:SS and the rest; a
// piece cut by the end of a short text shows what there is of it.
std::string date_listing(const std::string& date) {
  const auto piece = [&date](std::size_t offset, std::size_t width) {
    return offset < date.size() ? date.substr(offset, width) : std::string();
  };
  return piece(0, 4) + "/" + piece(4, 2) + "/" + piece(6, 2) + " " + piece(8, 2) + ":" +
         piece(10, 2) + ":" + piece(12, 2) + piece(14, std::string::npos);
}

// The whole text of a message in display lines, each with its newline.
std::string text_listing(const std::string& text) {
  std::string out;
  const char* cursor = text.c_str();
  while (*cursor != '\0') {
    const auto [line, next] = fuzz::reference_line(cursor, DISPLAY_WIDTH);
    out += line;
    out += "\n";
    cursor = next;
  }
  return out;
}

std::string message_listing(long number, const fuzz::ReferencePacketHeader& packet,
                            const fuzz::ReferenceMessage& message) {
  const std::string& from = *message.from;
  std::string out = "\n\n ** Message #" + std::to_string(number) + ":\n";
  out += "\nFrom: " + from;
  if (message.to)
    out += "\nTo:   " + message.to->substr(0, message.to->find('@'));
  else if (message.area || packet.area)
    out += "\nTo:   All";
  else
    out += "\nNo To, no Area; damaged msg";
  out += "\nDate: " + date_listing(*message.date);
  if (message.subject) out += "\nSubj: " + *message.subject;
  if (packet.area)
    out += "\nArea: " + *packet.area;
  else if (message.area)
    out += "\nArea: " + *message.area;
  else
    out += "\n**Netmail";
  const std::string& id = *message.id;
  if (id[0] == ' ') {
    const std::size_t at = from.find('@');
    out += "\nID:   " + (at == std::string::npos ? from : from.substr(at + 1)) + id;
  } else {
    out += "\nID:   " + id;
  }
  if (message.ref) out += "\nRef:  " + *message.ref;
  out += "\n" + extension_lines(message.extensions) + "\n";
  // The chunks are cut as one text.
  std::string text;
  for (const std::string& chunk : message.chunks) text += chunk;
  if (!text.empty() && text.back() == '\0') text.pop_back();
  return out + text_listing(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string listing = fuzz::scratch_directory().path() + "/listing.txt";

  const std::vector<std::uint8_t> bytes = fuzz::expanded(data, size);
  const std::string packet = fuzz::scratch_directory().write("packet.3kt", fuzz::as_text(bytes));

  const int open_before = open_descriptors();
  PacketStatus status = PS_OK;
  std::int32_t count = 0;
  {
    const StdoutCapture captured(listing.c_str());
    PacketProgress progress;
    PacketDiagnostics silent(progress);
    ListingWriter writer(OutputForm::raw, nullptr);
    LumenoContext context{writer, silent};
    count = pkt_process(&context, packet.c_str(), &status, silent);
    FUZZ_CHECK(std::fflush(stdout) == 0);
  }
  // pkt_process closes the packet on every path.
  FUZZ_CHECK_EQUAL(open_descriptors(), open_before);

  // The viewer's hooks take every packet header and every message.
  fuzz::ReferenceHooks hooks;
  hooks.packet_header_refusal = [](const fuzz::ReferencePacketHeader&) -> std::int16_t {
    return PS_OK;
  };
  hooks.message_refusal = [](const fuzz::ReferencePacketHeader&,
                             const fuzz::ReferenceMessage&) -> std::int16_t { return PS_OK; };
  const fuzz::ReferenceRun expected = fuzz::reference_process(bytes.data(), bytes.size(), hooks);
  FUZZ_CHECK_EQUAL(status, expected.status);
  FUZZ_CHECK_EQUAL(count, expected.count);

  std::string wanted;
  if (expected.header_read) {
    wanted = packet_header_listing(packet, expected.header);
    long listed = 0;  // each run numbers its messages from 1
    for (const fuzz::ReferenceMessage& message : expected.messages)
      wanted += message_listing(++listed, expected.header, message);
  }
  const std::optional<std::string> got = read_file_if_present(listing);
  FUZZ_CHECK(got.has_value());
  fuzz::expect_same_bytes("listing", *got, wanted, __FILE__, __LINE__);
  return 0;
}
