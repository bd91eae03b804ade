// What a check of a packet finds: each departure from the standards, named
// by its byte in the file, its message, its field, a rule and the standard
// that the rule comes from; and the two forms in which a finding is
// written, the one of compilers and editors and a JSON object.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "decimal_text.h"
#include "json_text.h"
#include "packet_observer.h"
#include "packet_status.h"
#include "type2_header.h"

// The documents that the rules come from.
enum class CheckStandard : std::uint8_t {
  fts0001,          // the packet, its header and the packed message
  fsc0039_fsc0048,  // the type 2+ packet header
  fsc0045,          // the type 2.2 packet header
  fts0009,          // MSGID and REPLY
  fts4001,          // INTL, FMPT and TOPT
  fts5003,          // CHRS
  fts4008,          // TZUTC
  fts0004,          // conference mail: AREA, Origin, SEEN-BY and PATH
  type3_packet      // the type 3 ASCII packet
};

// The name of a standard as a finding gives it: "FTS-0001",
// "FSC-0039/FSC-0048", "type 3 ASCII packet".
std::string_view check_standard_name(CheckStandard standard) noexcept;

// A rule: its id, a short stable word for scripts; its standard; and what
// the standard asks, which ends every finding's text.
struct CheckRule {
  std::string_view id;
  CheckStandard standard;
  std::string_view asks;
};

// Every rule that the checks apply, in the order of a packet: its header,
// the packed messages, their texts, the packet's end.
std::span<const CheckRule> check_rules() noexcept;

// The rule of `id`; nullptr where no rule has it.
const CheckRule* find_check_rule(std::string_view id) noexcept;

// A number in decimal, as a finding's detail gives it.
inline std::string finding_number(std::uint64_t value) {
  char digits[DECIMAL_DIGITS_MAX];
  return {digits, pkt_write_decimal(value, digits)};
}

// The rule of `id`, which is one of the rules.
inline const CheckRule& check_rule(std::string_view id) noexcept { return *find_check_rule(id); }

// The rule of the readers' and the conversion's notes of `kind`.
const CheckRule& note_rule(PacketNoteKind kind) noexcept;

// One departure. `message` is the number of the message (from 1, as the
// reader counts them), 0 for the packet header, none for what lies behind
// the messages. `field` names the field, the control line or the part of
// the packet as the standard names it ("DateTime", "MSGID", "packet end"),
// a text of static storage. `text` says what is wrong, then, behind "; ",
// what the standard asks; it holds printable ASCII only, the packet's
// bytes quoted by append_quoted_bytes.
struct CheckFinding {
  std::uint64_t byte = 0;  // from the file's start, 0 its first byte
  std::optional<std::uint32_t> message;
  std::string_view field;
  const CheckRule* rule = nullptr;
  std::string text;
};

// A list of findings. clear() keeps the room of the findings it forgets,
// their texts' too, for those added next: a check that writes its findings
// as it goes allocates for them once.
class CheckFindings {
 public:
  // The room for the next finding at the end, the room of one forgotten
  // where there is one; it counts once commit() is called.
  CheckFinding& room();
  void commit() noexcept { ++size_; }

  void push_back(const CheckFinding& finding) {
    room() = finding;
    commit();
  }
  void clear() noexcept { size_ = 0; }

  std::size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  const CheckFinding& operator[](std::size_t index) const noexcept { return items_[index]; }
  const CheckFinding& front() const noexcept { return items_.front(); }
  const CheckFinding* begin() const noexcept { return items_.data(); }
  const CheckFinding* end() const noexcept { return items_.data() + size_; }

 private:
  std::vector<CheckFinding> items_;  // the findings, then the room of those forgotten
  std::size_t size_ = 0;
};

// Adds a finding of `rule` to `out`: `detail` (what is wrong), "; " and
// what the rule asks. Throws std::bad_alloc when memory is exhausted, as
// every operation below that takes a std::string or CheckFindings does.
void add_finding(CheckFindings& out, std::uint64_t byte, std::optional<std::uint32_t> message,
                 std::string_view field, const CheckRule& rule, std::string_view detail);

// Appends `bytes` to `out` between double quotes, for a finding's text:
// the printable ASCII characters as they are but `"` and `\`, which a
// backslash precedes; every other byte as \xNN (two upper-case hexadecimal
// digits). At most `limit` bytes are quoted; "..." behind the closing quote
// says that more followed.
void append_quoted_bytes(std::string& out, std::string_view bytes, std::size_t limit = 64);

// Appends the compiler form of `finding` in the file named `file` and a
// newline: "FILE:BYTE: message N: FIELD: TEXT (STANDARD)", the part
// "message N: " left out where the finding has no message. The file's name
// is appended as its bytes stand; a terminal's visible form is the
// writer's affair.
void append_finding_line(std::string& out, std::string_view file, const CheckFinding& finding);

// Appends the JSON object of `finding` and a newline: {"record":"finding",
// "file":...,"byte":...,"message":...,"field":...,"rule":...,"standard":...,
// "text":...},
// "message" null where the finding has none. The file's name is its bytes
// where they are valid UTF-8 and \xNN (the backslash escaped) for every
// other byte; the texts are escaped by append_json_text with `escapes`.
void append_finding_json(std::string& out, std::string_view file, const CheckFinding& finding,
                         JsonEscapes escapes = JsonEscapes::utf8);

// The format in which a packet was checked; none where it was not read.
enum class CheckedFormat : std::uint8_t { none, type3, type2 };

// The layout in which a header is read (pkt_type2_layout) and why, as the
// end of a sentence: "the word at byte 16 is 2, the sub-version of FSC-0045".
struct Type2HeaderForm {
  Type2Layout layout;
  std::string_view reason;
};

// What the check of one packet found as a whole.
struct CheckSummary {
  CheckedFormat format = CheckedFormat::none;
  Type2HeaderForm header{Type2Layout::fts0001, {}};  // of a type 2 packet
  std::uint64_t findings = 0;
  PacketStatus status = PS_END_OF_PKT;  // how its reading ended: 9 at its end
};

// Appends the summary line of the packet `file` and a newline: "FILE: N
// findings in a type 2 packet with a type 2.2 header (FSC-0045): WHY",
// "FILE: N findings in a type 3 ASCII packet: its first line is
// \"3ASCII\""; behind it "; reading stopped: TEXT (status S)" where the
// reading ended otherwise than at the packet's end, TEXT the status's
// report; "FILE: not checked: TEXT (status S)" for a file that was not read
// as a packet.
void append_summary_line(std::string& out, std::string_view file, const CheckSummary& summary);

// Appends the JSON object of the summary and a newline:
// {"record":"checked","file":...,"format":"type 2"|"type 3"|null,
// "header":"2.2"|"2+"|"2"|null,"reason":...|null,"findings":N,"status":S}.
void append_summary_json(std::string& out, std::string_view file, const CheckSummary& summary,
                         JsonEscapes escapes = JsonEscapes::utf8);
