// Fuzz target: a type 2 packet (the input, its repeat marks expanded)
// walked through the packet checks. Every finding names a rule, a byte
// within the file or at its end and a message read so far, and a text of
// printable ASCII that ends with what its rule asks; both written forms
// hold no control byte but the newline that ends them; and a text handed to
// the line checks in pieces of any size gives what it gives in the reader's
// chunks.
#include <string>
#include <vector>

#include "check_findings.h"
#include "check_walk.h"
#include "fuzz_support.h"
#include "packet_checks.h"
#include "type2_header.h"

namespace {

// The findings as they must come again: byte, message, field, rule, text.
std::string shown(const CheckFindings& findings) {
  std::string text;
  for (const CheckFinding& f : findings) append_finding_line(text, "packet", f);
  return text;
}

bool holds_control_byte(const std::string& line) {
  for (std::size_t i = 0; i + 1 < line.size(); ++i)
    if (static_cast<unsigned char>(line[i]) < 0x20 || line[i] == 0x7F) return true;
  return line.empty() || line.back() != '\n';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t> bytes = fuzz::expanded(data, size);
  const std::string_view packet = fuzz::as_text(bytes);
  const CheckFindings findings = check_whole_packet(packet);
  if (packet.size() >= TYPE2_HEADER_SIZE) {
    const Type2HeaderForm form = type2_header_form(
        std::span<const unsigned char, TYPE2_HEADER_SIZE>(bytes.data(), TYPE2_HEADER_SIZE));
    FUZZ_CHECK(form.layout == pkt_type2_layout(bytes.data()));
    FUZZ_CHECK(!form.reason.empty());
  }
  std::uint32_t last_message = 0;
  for (const CheckFinding& f : findings) {
    FUZZ_CHECK(f.rule != nullptr);
    FUZZ_CHECK(find_check_rule(f.rule->id) == f.rule);
    FUZZ_CHECK(f.byte <= packet.size());
    FUZZ_CHECK(!f.field.empty());
    if (f.message) {
      FUZZ_CHECK(*f.message >= last_message);
      last_message = *f.message;
    }
    for (const char c : f.text) FUZZ_CHECK(c >= 0x20 && c < 0x7F);
    FUZZ_CHECK(f.text.ends_with("; " + std::string(f.rule->asks)));
    std::string line;
    append_finding_line(line, "packet.pkt", f);
    FUZZ_CHECK(!holds_control_byte(line));
    std::string json;
    append_finding_json(json, "packet.pkt", f);
    FUZZ_CHECK(!holds_control_byte(json));
  }
  // Pieces of one byte cut every line everywhere; on a long packet they
  // would cost most of the target's time, which pieces of 7 cut enough.
  const std::string whole = shown(findings);
  for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{1000}})
    if (piece > 1 || packet.size() <= 4096)
      FUZZ_CHECK_EQUAL(shown(check_whole_packet(packet, piece)), whole);
  return 0;
}
