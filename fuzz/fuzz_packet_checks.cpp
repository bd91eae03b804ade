// Fuzz target: a packet (the input, its repeat marks expanded) checked as
// lumeno --check checks it, by its reader and its writer, in process. Every
// finding names a rule, a byte within the file or at its end and a message
// read so far, and a text of printable ASCII that ends with what its rule
// asks; both written forms hold no control byte but the newline that ends
// them; and the checks of a text, handed the input as one text in pieces
// of any size, find what they find in it whole.
#include <string>
#include <vector>

#include "check_findings.h"
#include "fuzz_support.h"
#include "lumeno_run.h"
#include "message_text_checks.h"
#include "packet_diagnostics.h"
#include "packet_status.h"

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

// The findings of the line checks of `text` as one message's text, handed
// in pieces of `piece` bytes.
std::string text_findings(std::string_view text, std::size_t piece) {
  CheckFindings findings;
  MessageTextChecks checks(MessageFacts{1, 250, 10, 250, 20, 1, 2}, 0);
  for (std::size_t from = 0; from < text.size(); from += piece)
    checks.take(text.substr(from, piece), findings);
  checks.finish(findings);
  return shown(findings);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t> bytes = fuzz::expanded(data, size);
  const std::string_view packet = fuzz::as_text(bytes);
  const std::string path = fuzz::scratch_directory().write("packet.pkt", packet);
  LumenoForm form;
  form.check = true;
  form.silent = true;
  PacketDiagnostics diagnostics;
  CheckFindings findings;
  std::uint64_t count = 0;
  const PacketStatus status = check_packet(form, path.c_str(), diagnostics, &count, &findings);
  FUZZ_CHECK(status >= PS_NO_MEMORY && status <= PS_END_OF_PKT && status != PS_WRITE_ERROR);
  FUZZ_CHECK(count == findings.size());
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
  // Pieces of one byte cut every line everywhere; on a long input they
  // would cost most of the target's time, which pieces of 7 cut enough.
  const std::string whole = text_findings(packet, packet.size() + 1);
  for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{1000}})
    if (piece > 1 || packet.size() <= 4096) FUZZ_CHECK_EQUAL(text_findings(packet, piece), whole);
  return 0;
}
