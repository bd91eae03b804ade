// tarvik's whole conversion, in process, with the Nth allocation or the Nth
// host-file operation failing, for every N: each run ends with a documented
// status, leaks nothing, and leaves the output untouched, empty, or a
// complete type 2 packet.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conversion.h"
#include "fault_loop.h"
#include "fault_packets.h"
#include "packet_files.h"
#include "packet_status.h"
#include "status_names.h"
#include "stdout_capture.h"
#include "test_cases.h"
#include "type2_walk.h"

namespace {

// The leading lines of a converted text: the AREA line of conference mail,
// then the control lines (MSGID, REPLY, the additional lines). The test
// packets' own texts open with no such line.
std::size_t leading_lines_size(std::string_view text) {
  std::size_t at = 0;
  const auto next_line = [&](std::size_t from) {
    const std::size_t cr = text.find('\r', from);
    return cr == std::string_view::npos ? std::string_view::npos : cr + 1;
  };
  if (text.starts_with("AREA: ") && next_line(0) != std::string_view::npos) at = next_line(0);
  while (at < text.size() && text[at] == '\x01' && next_line(at) != std::string_view::npos)
    at = next_line(at);
  return at;
}

// The size of the SEEN-BY line that closes a converted text ("\rSEEN-BY:",
// items " net/node", "\r"), 0 when there is none.
std::size_t seen_by_size(std::string_view text) {
  static constexpr std::string_view OPENING = "\rSEEN-BY:";
  const std::size_t at = text.rfind(OPENING);
  if (at == std::string_view::npos || !text.ends_with('\r')) return 0;
  const std::string_view items =
      text.substr(at + OPENING.size(), text.size() - 1 - at - OPENING.size());
  if (items.empty()) return 0;
  for (const char c : items)
    if (c != ' ' && c != '/' && (c < '0' || c > '9')) return 0;
  return text.size() - at;
}

// The output of a run as it stood at the end of each hook, worked out from
// the finished packet: nothing, the header and its three zero bytes, then
// for each message its text after every chunk of 4096 input bytes, and
// after the SEEN-BY line; each state closed by the text's NUL and the end
// marker.
std::vector<std::string> states_after_hooks(const std::string& packet, const Type2Walk& walk) {
  static const std::string TEXT_END_AND_MARKER(3, '\0');
  std::vector<std::string> states{"", packet.substr(0, 58) + TEXT_END_AND_MARKER};
  for (const Type2Message& message : walk.messages) {
    const std::string_view text =
        std::string_view(packet).substr(message.text, message.text_end - message.text);
    const std::size_t lead = leading_lines_size(text);
    const std::size_t input_text = text.size() - lead - seen_by_size(text);
    for (std::size_t written = 0;;) {
      written = std::min<std::size_t>(written + 4096, input_text);
      states.push_back(packet.substr(0, message.text + lead + written) + TEXT_END_AND_MARKER);
      if (written == input_text) break;
    }
    states.push_back(packet.substr(0, message.text_end) + TEXT_END_AND_MARKER);
  }
  return states;
}

// --- the packets ---------------------------------------------------------

// Many times larger than the failure-test build's write-back buffer, so
// that the disk is brought up to date part way through the run and through
// the message: what a failure after that leaves, even one of every
// operation, must still be a state after a hook.
FaultPacket large_packet() {
  std::string text;
  while (text.size() < 70000) text += "A line of the long text that goes past the buffer.\r";
  return {"large", type3::header({.from = "Sysop of the hub@testnet#2:250/10",
                                  .creator = "the packet creator 1.0",
                                  .area = "BIGAREA"}) +
                       type3::message({.from = "Erin Large of the echo@testnet#2:250/13",
                                       .to = "",
                                       .subject = "A text flushed part way",
                                       .date = "20261220101500",
                                       .id = "testnet#2:250/13 00000001",
                                       .text = text}) +
                       type3::message({.from = "Frank after it@testnet#2:250/14",
                                       .to = "",
                                       .subject = "Short",
                                       .date = "20261220101600",
                                       .id = "testnet#2:250/14 00000002",
                                       .text = "short\r"})};
}

std::vector<FaultPacket> packets() {
  std::vector<FaultPacket> all = fault_packets();
  all.push_back(large_packet());
  return all;
}

// --- runs ------------------------------------------------------------------

struct Outcome {
  int status = -1;
  FaultHit fault;                     // what the armed failure did
  Leftovers left;                     // what the run left behind
  std::string printed;                // standard output
  std::optional<std::string> output;  // the output file; none when it is missing
  long count = -1;                    // from the count line; -1 when there is none
  std::string report;                 // what follows the count line
};

const char* report_text(int status) {
  switch (status) {
    case PS_NO_MEMORY:
      return "Out of memory";
    case PS_OPEN_ERROR:
      return "Open error";
    case PS_READ_ERROR:
      return "Read error";
    case PS_BAD_PKT_HEADER:
      return "Bad pkt header";
    case PS_BAD_MSG_HEADER:
      return "Bad msg header";
    case PS_NOT_TYPE3:
      return "Not a type 3 ASCII pkt";
    case PS_WRITE_ERROR:
      return "Write error";
    case PS_SEEK_ERROR:
      return "Seek error";
    default:
      return "";
  }
}

// The whole file, or none when it cannot be opened; in large reads, since
// the loops read the output of every run.
std::optional<std::string> file_bytes(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return std::nullopt;
  std::string bytes;
  char block[1 << 16];
  for (ssize_t got; (got = read(fd, block, sizeof block)) > 0;)
    bytes.append(block, static_cast<std::size_t>(got));
  close(fd);
  return bytes;
}

// Bytes that no run writes: an output found with them was not touched.
const std::string STALE = "an old file of the output's name";

class ConverterExhaustion : public ::testing::TestWithParam<FaultPacket> {
 protected:
  void SetUp() override {
    input_ = dir_.write("in.3kt", GetParam().bytes);
    output_ = dir_.path() + "/out.pkt";
    printed_path_ = dir_.path() + "/stdout";
    arguments_ = {"tarvik", input_, output_, "testnet#2:250/99"};
    for (std::string& argument : arguments_) argv_.push_back(argument.data());
    argv_.push_back(nullptr);

    reference_ = convert({});
    ASSERT_STATUS(reference_.status, PS_END_OF_PKT);
    ASSERT_TRUE(reference_.output);
    reference_walk_ = walk_type2(*reference_.output);
    ASSERT_EQ(reference_walk_.error, "");
    ASSERT_EQ(reference_.count, static_cast<long>(reference_walk_.messages.size()));
    ASSERT_GT(reference_.count, 0);
    states_ = states_after_hooks(*reference_.output, reference_walk_);
    ASSERT_EQ(states_.back(), *reference_.output);
  }

  Outcome convert(const Fault& fault) {
    Outcome outcome;
    dir_.write("out.pkt", STALE);
    const LeftoverCount leftovers;
    {
      StdoutCapture captured(printed_path_.c_str());
      ArmedFault armed(fault);
      outcome.status = tarvik_convert(4, argv_.data());
      outcome.fault = armed.disarm();
    }
    outcome.left = leftovers.left();

    outcome.printed = file_bytes(printed_path_).value_or("");
    outcome.output = file_bytes(output_);
    static const std::string COUNT = "\n\n ** Converted ";
    const std::size_t at = outcome.printed.rfind(COUNT);
    if (at != std::string::npos) {
      std::size_t digits = 0;
      outcome.count = std::stol(outcome.printed.substr(at + COUNT.size()), &digits);
      const std::size_t after = at + COUNT.size() + digits;
      if (outcome.printed.compare(after, 6, " msgs\n") == 0)
        outcome.report = outcome.printed.substr(after + 6);
      else
        outcome.count = -1;
    }
    return outcome;
  }

  // What every run must show: nothing leaked or left open, the banner, the
  // count line, and the report its status calls for (none after a success).
  void expect_clean_end(const Outcome& outcome) const {
    expect_nothing_left(outcome.left);
    EXPECT_TRUE(outcome.printed.starts_with("\ntarvik packet converter\n" + input_ + " -=> " +
                                            output_ + "\n"))
        << outcome.printed;
    ASSERT_GE(outcome.count, 0) << "no count line:\n" << outcome.printed;
    EXPECT_LE(outcome.count, reference_.count);
    if (outcome.status == PS_END_OF_PKT) {
      EXPECT_EQ(outcome.report, "");
    } else {
      const std::string opening =
          std::string("\nERROR: ") + report_text(outcome.status) + " (errno = ";
      EXPECT_TRUE(outcome.report.starts_with(opening) && outcome.report.ends_with(")\n"))
          << outcome.report;
    }
  }

  // An output failure puts the packet back as it stood after the last
  // message that reached the disk (or leaves none when not even the empty
  // packet could be written), reported with the error that caused it
  // (the seam gives EIO). Where the operations that put it back fail too
  // (`persistent`), bytes may stay behind the end marker: what a reader
  // finds up to it is still such a state.
  void expect_output_failure(const Outcome& outcome, PacketStatus status, bool persistent = false,
                             int error_number = EIO) const {
    EXPECT_STATUS(outcome.status, status);
    EXPECT_EQ(outcome.report, std::string("\nERROR: ") + report_text(status) +
                                  " (errno = " + std::to_string(error_number) + ")\n");
    if (!outcome.output) {
      // The empty packet could not be written: no file was left behind.
      EXPECT_EQ(outcome.count, 0);
      return;
    }
    const std::string found = persistent ? as_a_reader_finds_it(*outcome.output) : *outcome.output;
    EXPECT_TRUE(std::find(states_.begin(), states_.end(), found) != states_.end())
        << "not the output after a hook, " << found.size() << " bytes:\n"
        << hex_dump(found.substr(0, 128));
    const Type2Walk walk = walk_type2(*outcome.output);
    EXPECT_GE(outcome.count, static_cast<long>(walk.messages.size()));
  }

  // The output could not be created: the old file is gone, unless its
  // delete failed too.
  void expect_create_failure(const Outcome& outcome,
                             const std::optional<std::string>& old_file) const {
    EXPECT_STATUS(outcome.status, PS_OPEN_ERROR);
    EXPECT_EQ(outcome.count, 0);
    EXPECT_EQ(outcome.output, old_file);
    EXPECT_NE(outcome.printed.find("\nOpen of " + output_ + " failed.\n"), std::string::npos);
  }

  // A failure while reading: the output was not touched (the packet header
  // was not accepted), was deleted and not created (its header addresses
  // refused), or is a complete packet of the messages written, which are
  // all that were counted, or all but a refused last one.
  void expect_reading_outcome(const Outcome& outcome) const {
    if (!outcome.output) {
      EXPECT_EQ(outcome.count, 0);
      EXPECT_STATUS(outcome.status, PS_BAD_PKT_HEADER);
      return;
    }
    if (*outcome.output == STALE) {
      EXPECT_EQ(outcome.count, 0);
      EXPECT_TRUE(outcome.status == PS_NOT_TYPE3 || outcome.status == PS_BAD_PKT_HEADER ||
                  outcome.status == PS_NO_MEMORY || outcome.status == PS_READ_ERROR)
          << status_name(outcome.status);
      return;
    }
    const Type2Walk walk = walk_type2(*outcome.output);
    EXPECT_EQ(walk.error, "") << hex_dump(outcome.output->substr(0, 256));
    const long refused = outcome.status == PS_BAD_PKT_HEADER ? 1 : 0;
    EXPECT_EQ(outcome.count, static_cast<long>(walk.messages.size()) + refused);
  }

  void expect_reference(const Outcome& outcome) const {
    EXPECT_STATUS(outcome.status, PS_END_OF_PKT);
    EXPECT_EQ(outcome.output, reference_.output);
    EXPECT_EQ(outcome.count, reference_.count);
  }

  // The outcome that the failure of an operation calls for. The close is
  // made on both sides: the status tells which one failed.
  // With `memory_lost`, an allocation failed too, which a reading that took
  // another course may have met anywhere.
  void expect_operation_outcome(const Outcome& outcome, bool persistent,
                                bool memory_lost = false) const {
    switch (outcome.fault.operation) {
      case HostOperation::open:  // the input's
        EXPECT_STATUS(outcome.status, PS_OPEN_ERROR);
        EXPECT_EQ(outcome.count, 0);
        EXPECT_EQ(outcome.output, STALE);
        break;
      case HostOperation::inspect:
        // The old output is left as it is.
        expect_create_failure(outcome, STALE);
        break;
      case HostOperation::unlink:
        if (persistent) {
          // The create fails too, and the old file stays.
          expect_create_failure(outcome, STALE);
        } else {
          // What could not be deleted is taken over, whole.
          expect_reference(outcome);
        }
        break;
      case HostOperation::create:
        expect_create_failure(outcome, std::nullopt);
        break;
      case HostOperation::write:  // the output's only
      case HostOperation::truncate:
        expect_output_failure(outcome, PS_WRITE_ERROR, persistent);
        break;
      case HostOperation::close:
        if (outcome.status == PS_WRITE_ERROR) {
          expect_output_failure(outcome, PS_WRITE_ERROR, persistent);
          // A failed close of the output comes after its last write.
          if (!persistent) {
            EXPECT_EQ(outcome.output, reference_.output);
          }
        } else {
          // The input's close: nothing is lost.
          EXPECT_FALSE(persistent);
          expect_reference(outcome);
        }
        break;
      case HostOperation::sync:
        ADD_FAILURE() << "an output that is no directory is never synced";
        break;
      case HostOperation::tell:
      case HostOperation::read:
      case HostOperation::eof:
      case HostOperation::length:
        // The input's: the output is written without them.
        if (persistent && outcome.status == PS_WRITE_ERROR) {
          // Every output operation after it failed too.
          expect_output_failure(outcome, PS_WRITE_ERROR, persistent);
        } else if (persistent && outcome.status == PS_OPEN_ERROR) {
          // An input failure that left the packet header whole: the delete
          // and the create of the output fail after it.
          expect_create_failure(outcome, STALE);
        } else {
          EXPECT_TRUE(outcome.status == PS_NOT_TYPE3 || outcome.status == PS_BAD_PKT_HEADER ||
                      outcome.status == PS_READ_ERROR || outcome.status == PS_END_OF_PKT ||
                      outcome.status == PS_BAD_MSG_HEADER ||
                      (memory_lost && outcome.status == PS_NO_MEMORY))
              << status_name(outcome.status) << "\n"
              << outcome.printed;
          expect_reading_outcome(outcome);
        }
        break;
    }
  }

  TempDir dir_;
  std::string input_, output_, printed_path_;
  std::vector<std::string> arguments_;
  std::vector<char*> argv_;
  Outcome reference_;
  Type2Walk reference_walk_;
  std::vector<std::string> states_;
};

TEST_P(ConverterExhaustion, ReferenceStatesAreCompletePackets) {
  // Each state is itself a complete packet, one hook further than the last.
  for (std::size_t i = 1; i < states_.size(); ++i) {
    EXPECT_EQ(walk_type2(states_[i]).error, "") << "state " << i;
    EXPECT_GE(states_[i].size(), states_[i - 1].size()) << "state " << i;
  }
  EXPECT_EQ(states_[1].size(), 61u);
}

TEST_P(ConverterExhaustion, EveryAllocationFailure) {
  const long failures = fail_each_in_turn(
      FaultKind::allocation, [&](const Fault& fault) { return convert(fault); },
      [&](const Outcome& outcome) {
        expect_clean_end(outcome);
        if (!outcome.fault.hit) {
          expect_reference(outcome);
          return;
        }
        // Memory that runs out stops the conversion as out of memory (the
        // output's own buffer as a failed write): no message is written with
        // a field lost, and none is left out.
        EXPECT_TRUE(outcome.status == PS_NO_MEMORY || outcome.status == PS_WRITE_ERROR)
            << status_name(outcome.status) << "\n"
            << outcome.printed;
        ASSERT_TRUE(outcome.output) << "no output file";
        if (*outcome.output != STALE) {
          EXPECT_TRUE(std::find(states_.begin(), states_.end(), *outcome.output) != states_.end())
              << "not the output after a hook, " << outcome.output->size() << " bytes:\n"
              << hex_dump(outcome.output->substr(0, 128));
        }
      });
  RecordProperty("allocations", std::to_string(failures));
}

// Each failed operation ends as its kind calls for.
TEST_P(ConverterExhaustion, EveryFileOperationFailure) {
  std::vector<int> statuses_seen;
  for (const FaultKind kind : {FaultKind::operation, FaultKind::operation_onwards}) {
    const bool persistent = kind == FaultKind::operation_onwards;
    const long failures = fail_each_in_turn(
        kind, [&](const Fault& fault) { return convert(fault); },
        [&](const Outcome& outcome) {
          expect_clean_end(outcome);
          if (!outcome.fault.hit) {
            expect_reference(outcome);
            return;
          }
          expect_operation_outcome(outcome, persistent);
          statuses_seen.push_back(outcome.status);
        });
    if (HasFatalFailure()) return;
    RecordProperty(persistent ? "persistent_operations" : "operations", std::to_string(failures));
  }
  // Both sides failed: the input's open and reads (the signature's read
  // too, a read error and no sign of another format), the output's create
  // and writes.
  for (const int status : {PS_OPEN_ERROR, PS_READ_ERROR, PS_WRITE_ERROR})
    EXPECT_NE(std::find(statuses_seen.begin(), statuses_seen.end(), status), statuses_seen.end())
        << "no run ended with " << status_name(status);
}

// A message larger than the output's write-back buffer needs no memory of
// its own: the buffer is written out in the middle of it. So no allocation
// that fails while it is converted makes the output fail; each ends the run
// as a failed reading does.
class ConverterOutputMemory : public ConverterExhaustion {};

TEST_P(ConverterOutputMemory, ALargeMessageNeedsNoMoreMemory) {
  // A countdown that never ends counts the allocations of a whole run.
  ASSERT_STATUS(convert({FaultKind::allocation, std::numeric_limits<long>::max()}).status,
                PS_END_OF_PKT);
  const long per_run = allocations_while_armed();
  // The message is written after its header and every additional line were
  // read: among the last allocations of a run.
  for (long nth = per_run; nth > 0 && nth > per_run - 16; --nth) {
    const Fault fault{FaultKind::allocation, nth};
    const Outcome outcome = convert(fault);
    SCOPED_TRACE(describe(fault, outcome.fault));
    expect_clean_end(outcome);
    ASSERT_TRUE(outcome.fault.hit);
    EXPECT_NE(outcome.status, PS_WRITE_ERROR);
    expect_reading_outcome(outcome);
  }
}

// One message whose control lines alone are many times larger than the
// output's buffer: 9000 additional lines of short names and values, which need no
// memory of their own beyond their list elements.
FaultPacket wide_header_packet() {
  std::vector<std::string> extensions;
  extensions.reserve(9000);
  for (int i = 0; i < 9000; ++i)
    extensions.push_back("K" + std::to_string(i % 10) + " value_" + std::to_string(100000 + i));
  return {"wide_header", type3::header({.from = "Sysop of the hub@testnet#2:250/10",
                                        .creator = "the packet creator 1.0"}) +
                             type3::message({.from = "Gail Wide of the hub@testnet#2:250/15",
                                             .to = "Hank@testnet#2:250/20",
                                             .subject = "Many control lines",
                                             .date = "20261220101500",
                                             .extensions = extensions,
                                             .text = "text\r"})};
}

INSTANTIATE_TEST_SUITE_P(Packets, ConverterExhaustion, ::testing::ValuesIn(packets()),
                         table::CaseName());
INSTANTIATE_TEST_SUITE_P(Packets, ConverterOutputMemory, ::testing::Values(wide_header_packet()),
                         table::CaseName());

}  // namespace
