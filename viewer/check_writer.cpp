// lumeno --check: the findings of a packet and its summary line.
#include "check_writer.h"

#include <algorithm>
#include <limits>
#include <new>
#include <span>

#include "address_warnings.h"
#include "addressed_text.h"
#include "ascii_rules.h"
#include "date_warnings.h"
#include "message_addresses.h"
#include "message_warnings.h"
#include "packet_checks.h"
#include "packet_dates.h"

namespace {

// Room kept for the summary line besides the file's name, so that it is
// written without an allocation, also when memory has run out.
constexpr std::size_t SUMMARY_ROOM = 1024;
// The most bytes that one byte of a name takes in a JSON string (\u00XX).
constexpr std::size_t JSON_BYTE_ROOM = 6;

std::uint32_t message_number(std::int64_t number) noexcept {
  return static_cast<std::uint32_t>(
      std::clamp<std::int64_t>(number, 0, std::numeric_limits<std::uint32_t>::max()));
}

}  // namespace

CheckWriter::CheckWriter(const CheckOutput& output, const char* file_name,
                         PacketDiagnostics& diagnostics)
    : output_(output), diagnostics_(diagnostics) {
  const std::string_view name(file_name);
  // The compiler form shows the name in the terminal's visible form; the
  // JSON objects escape its bytes themselves.
  if (output_.json)
    file_.assign(name);
  else
    pkt_append_visible(file_, name, output_.shown, VisiblePlace::field);
  line_.reserve(JSON_BYTE_ROOM * file_.size() + SUMMARY_ROOM);
}

template <typename Step>
void CheckWriter::guarded(Step&& step) noexcept {
  if (failure() != PS_OK) return;
  try {
    step();
  } catch (const std::bad_alloc&) {
    found_.clear();
    fail(PS_NO_MEMORY);
  }
}

void CheckWriter::write_found() {
  if (found_.empty()) return;
  // The lines of a step, which a chunk of text bounds, are written at once.
  line_.clear();
  for (const CheckFinding& finding : found_) {
    if (output_.kept != nullptr) output_.kept->push_back(finding);
    ++count_;
    if (output_.silent) continue;
    if (output_.json)
      append_finding_json(line_, file_, finding, output_.escapes);
    else
      append_finding_line(line_, file_, finding);
  }
  std::fwrite(line_.data(), 1, line_.size(), stdout);
  found_.clear();
}

void CheckWriter::end_message() {
  if (text_checks_) {
    text_checks_->finish(found_);
    text_checks_.reset();
  }
  // A text that the end of the file cut ends there, behind its lines.
  if (cut_at_ && text_offset_)
    check_text_without_nul(*text_offset_, message_, static_cast<std::uint64_t>(*cut_at_), found_);
  cut_at_.reset();
  text_offset_.reset();
  if (charset_begun_) {
    charset_begun_ = false;
    charset_.finish(message_, found_);
  }
  chunk_offset_.reset();
}

void CheckWriter::take_chunk(const char* text, std::int16_t length) {
  const std::string_view bytes = pkt_chunk_text(text, length);
  if (text_checks_) text_checks_->take(bytes, found_);
  if (charset_begun_) charset_.take(bytes.data(), bytes.size());
}

// --- the hooks ---------------------------------------------------------------

void CheckWriter::packet_header(const char*, const PacketHeader& header) noexcept {
  // A type 2 packet was checked as its reader showed it.
  if (summary_.format == CheckedFormat::type2) return;
  guarded([&] {
    summary_.format = CheckedFormat::type3;
    // As a conversion takes the header: its addresses, which it refuses
    // where they are none, their numbers and domains, and its password.
    NodeAddress origin{};
    AddressFindings origin_findings{};
    if (!pkt_parse_header_address(header.from, &origin, &origin_findings))
      pkt_refuse_header_address(diagnostics_, AddressSource::PACKET_FROM);
    packet_origin_ = origin;
    NodeAddress destination{};
    AddressFindings destination_findings{};
    if (header.to) {
      if (pkt_parse_header_address(header.to, &destination, &destination_findings))
        packet_destination_ = destination;
      else
        pkt_refuse_header_address(diagnostics_, AddressSource::PACKET_TO);
    }
    // The domains of a type 2.2 header, which a conversion writes unless
    // it is asked for the type 2+ header.
    pkt_warn_address(diagnostics_, AddressSource::PACKET_FROM, origin_findings, true);
    if (header.to)
      pkt_warn_address(diagnostics_, AddressSource::PACKET_TO, destination_findings, true);
    pkt_warn_cut_password(diagnostics_, header);
    write_found();
  });
}

void CheckWriter::check_type3_message(const PacketHeader& packet, const MessageHeader& message) {
  if (pkt_refuse_message(diagnostics_, packet, message)) return;
  AddressedText from = pkt_split_at_at(*message.from);
  AddressedText to = message.to ? pkt_split_at_at(*message.to) : AddressedText{};
  MessageAddresses addresses;
  const AddressLookup from_lookup = pkt_look_up_address(from.address, &addresses.origin);
  addresses.origin_parsed = from_lookup.valid;
  AddressLookup to_lookup{false, false};
  if (message.to) {
    to_lookup = pkt_look_up_address(to.address, &addresses.destination);
    addresses.destination_parsed = to_lookup.valid;
  }
  pkt_warn_message_texts(diagnostics_, message, from, to, from_lookup, to_lookup, addresses,
                         packet_origin_, packet_destination_ ? &*packet_destination_ : nullptr);
  char date2[DATE2_LENGTH + 1] = {};
  pkt_warn_odd_date(
      diagnostics_,
      pkt_date3_to_date2_checked_at(message.date->data(), message.date->size(), 1, date2), date2);
}

void CheckWriter::message_start(std::int32_t, const PacketHeader& packet,
                                const MessageHeader& message, char* text,
                                std::int16_t length) noexcept {
  guarded([&] {
    if (summary_.format == CheckedFormat::type3) {
      message_ = message_number(diagnostics_.progress().message_number);
      check_type3_message(packet, message);
    }
    charset_.begin(message, chunk_offset_.value_or(0));
    charset_begun_ = true;
    take_chunk(text, length);
    write_found();
  });
}

void CheckWriter::message_text(char* text, std::int16_t length) noexcept {
  guarded([&] {
    take_chunk(text, length);
    write_found();
  });
}

void CheckWriter::message_end() noexcept {
  guarded([&] {
    end_message();
    write_found();
  });
}

void CheckWriter::run_end(std::int32_t, PacketStatus status) noexcept {
  guarded([&] {
    // A message that the reading stopped inside has no end to check.
    if (status == PS_END_OF_PKT) {
      end_message();
    } else {
      text_checks_.reset();
      charset_begun_ = false;
    }
    write_found();
  });
  if (output_.silent) return;
  summary_.findings = count_;
  summary_.status = status;
  // Within the room kept: no allocation.
  line_.clear();
  if (output_.json)
    append_summary_json(line_, file_, summary_, output_.escapes);
  else
    append_summary_line(line_, file_, summary_);
  std::fwrite(line_.data(), 1, line_.size(), stdout);
}

// --- the reader ----------------------------------------------------------------

void CheckWriter::noted(const PacketNote& note, std::int64_t byte,
                        std::optional<std::int64_t> message, std::string_view text) noexcept {
  // What the type 2 reader warns of, its checks find as they see it.
  if (summary_.format == CheckedFormat::type2) return;
  guarded([&] {
    std::optional<std::uint32_t> number;
    if (message) number = message_number(*message);
    add_finding(found_, static_cast<std::uint64_t>(std::max<std::int64_t>(byte, 0)), number,
                note.field, note_rule(note.kind), text);
    // Outside a hook, as the readers' notes are, the finding is written at
    // once.
    write_found();
  });
}

void CheckWriter::type2_header(std::span<const unsigned char, TYPE2_HEADER_SIZE> bytes) noexcept {
  guarded([&] {
    summary_.format = CheckedFormat::type2;
    summary_.header = type2_header_form(bytes);
    type2_header_ = pkt_decode_type2_header(bytes.data());
    check_type2_header(bytes, found_);
    write_found();
  });
}

void CheckWriter::type2_record(std::int64_t number, std::int64_t offset,
                               std::string_view bytes) noexcept {
  guarded([&] {
    end_message();
    message_ = message_number(number);
    const auto at = static_cast<std::uint64_t>(offset);
    text_offset_ = check_packed_message(at, message_, bytes, found_);
    if (text_offset_) {
      const auto* fixed = reinterpret_cast<const unsigned char*>(bytes.data());
      text_checks_.emplace(
          message_facts(message_,
                        std::span<const unsigned char, PACKED_FIXED_SIZE>(fixed, PACKED_FIXED_SIZE),
                        type2_header_),
          *text_offset_);
    }
    write_found();
  });
}

void CheckWriter::text_bytes(std::string_view bytes) noexcept {
  guarded([&] {
    if (text_checks_) text_checks_->take(bytes, found_);
    write_found();
  });
}

void CheckWriter::text_begins(std::int64_t offset) noexcept {
  chunk_offset_ = static_cast<std::uint64_t>(std::max<std::int64_t>(offset, 0));
}

void CheckWriter::text_cut(std::int64_t file_size) noexcept {
  if (summary_.format != CheckedFormat::type2) return;
  cut_at_ = file_size;
  ended_in_text_ = true;
}

void CheckWriter::type2_end(std::int64_t offset, std::string_view marker, std::int64_t behind,
                            std::optional<std::int64_t> first_not_zero) noexcept {
  guarded([&] {
    end_message();
    // A file that ends inside a text lacks its end marker for that reason
    // alone.
    if (ended_in_text_ && marker.empty()) {
      write_found();
      return;
    }
    BytesBehind bytes_behind;
    bytes_behind.count = static_cast<std::uint64_t>(behind);
    if (first_not_zero) bytes_behind.first_not_zero = static_cast<std::uint64_t>(*first_not_zero);
    check_packet_end(static_cast<std::uint64_t>(offset), marker, bytes_behind, found_);
    write_found();
  });
}
