// The output packet and the host-file layer beneath it, driven alone: scripts
// of messages handed over piece by piece, with the bytes on disk looked at
// after every message, under system writes that are short, interrupted,
// failing, or cut off by a simulated kill. The write-back buffer of this
// build holds 8 KiB and is written out at the end of a message once it holds
// 4 KiB.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "fault_loop.h"
#include "output_packet.h"
#include "packet_diagnostics.h"
#include "packet_files.h"
#include "status_names.h"
#include "stdout_capture.h"
#include "tarvik_output.h"
#include "test_cases.h"
#include "type2_bytes.h"
#include "type2_walk.h"

namespace {

using table::PrintTo;

// --- the scripts -----------------------------------------------------------

struct Script {
  const char* name;
  std::vector<std::size_t> text_sizes;  // one message per entry
};

const std::string HEADER =
    type2::fsc0045_header({2, 250, 1, 0, "testnet"}, {2, 250, 20, 3, "testnet"}, "SECRET");

// A message's pieces as the writers hand them over: the record, a control
// line, and the text in pieces of at most 4096 bytes, as the chunks come.
std::vector<std::string> message_pieces(std::size_t number, std::size_t text_size) {
  std::vector<std::string> pieces{
      type2::record({10, 20, 250, 250, 0, "Fri  5 Jan 90 08:30", "Bob", "Alice", "Subject"}),
      "\x01MSGID: " + std::to_string(number) + "\r"};
  std::string text;
  for (std::size_t i = 0; text.size() < text_size; ++i)
    text += static_cast<char>('a' + (number + i) % 26);
  for (std::size_t at = 0; at < text.size(); at += 4096) pieces.push_back(text.substr(at, 4096));
  return pieces;
}

std::string joined(const std::vector<std::string>& pieces) {
  std::string bytes;
  for (const std::string& piece : pieces) bytes += piece;
  return bytes;
}

// The packet of the first `count` messages of the script, as a reader finds
// it: the header, the messages with their NULs, the end marker.
std::string packet_of(const Script& script, std::size_t count) {
  if (count == 0) return HEADER + std::string(3, '\0');
  std::string bytes = HEADER;
  for (std::size_t i = 0; i < count; ++i)
    bytes += joined(message_pieces(i, script.text_sizes[i])) + '\0';
  return bytes + std::string(2, '\0');
}

// How many messages of the script `found` holds, when it is the packet of
// its first ones; none when it is not.
std::optional<std::size_t> messages_in(const Script& script, const std::string& found) {
  for (std::size_t count = 0; count <= script.text_sizes.size(); ++count)
    if (found == packet_of(script, count)) return count;
  return std::nullopt;
}

// --- system writes under test ------------------------------------------------

// The output a cut system write leaves behind, as the kill found it; none
// when there is no file.
const std::string* cut_output = nullptr;
std::optional<std::string> killed;

void look_at_the_killed_output() {
  killed = std::filesystem::exists(*cut_output) ? std::optional<std::string>(read_file(*cut_output))
                                                : std::nullopt;
}

// --- runs --------------------------------------------------------------------

class OutputPacketScript : public ::testing::TestWithParam<Script> {
 protected:
  void SetUp() override {
    fault_system_writes({});
    cut_output = &output_;
  }
  void TearDown() override { fault_system_writes({}); }

  // Runs the script; after each message, `after_message` sees the file as
  // a reader finds it and the messages handed over so far. False when the
  // output failed; the output then holds the failure.
  template <typename Check>
  bool run(OutputPacket& output, Check after_message) {
    output.name_file(output_.c_str());
    if (output.prepare(report_) != PS_OK) return false;
    unsigned char header[TYPE2_HEADER_SIZE];
    std::memcpy(header, HEADER.data(), TYPE2_HEADER_SIZE);
    if (output.create(header, report_) != PS_OK) return false;
    const Script& script = GetParam();
    for (std::size_t i = 0; i < script.text_sizes.size(); ++i) {
      output.begin_message();
      for (const std::string& piece : message_pieces(i, script.text_sizes[i]))
        if (!output.write(piece.data(), piece.size())) return false;
      if (!output.end_message()) return false;
      after_message(as_a_reader_finds_it(read_file(output_)), i + 1);
    }
    return true;
  }

  // Runs the whole script on a fresh output with `fault` armed, and closes
  // it; what the failure did.
  FaultHit run_with(const Fault& fault, OutputPacket& output) {
    std::filesystem::remove(output_);
    ArmedFault armed(fault);
    run(output, [](const std::string&, std::size_t) {});
    output.close(report_);
    return armed.disarm();
  }

  PacketDiagnostics report_;  // silent
  TempDir dir_;
  std::string output_ = dir_.path() + "/out.pkt";
};

// After every message the disk holds the packet of the messages before it,
// all of them or the first ones, and never fewer than after the message
// before; at the close, all of them and nothing else.
TEST_P(OutputPacketScript, TheDiskHoldsTheFirstMessagesAfterEveryMessage) {
  const Script& script = GetParam();
  OutputPacket output;
  std::size_t last = 0;
  ASSERT_TRUE(run(output, [&](const std::string& found, std::size_t handed_over) {
    const std::optional<std::size_t> held = messages_in(script, found);
    ASSERT_TRUE(held) << "after message " << handed_over << ":\n" << hex_dump(found.substr(0, 96));
    EXPECT_LE(*held, handed_over);
    EXPECT_GE(*held, last);
    last = *held;
  }));
  output.close(report_);
  EXPECT_STATUS(output.failure(), PS_OK);
  EXPECT_EQ(read_file(output_), packet_of(script, script.text_sizes.size()));
}

// System writes that write less than asked, or are interrupted before they
// write anything, are made again for the rest.
TEST_P(OutputPacketScript, ShortAndInterruptedSystemWritesAreMadeAgain) {
  for (const bool interrupted : {false, true}) {
    SCOPED_TRACE(interrupted ? "interrupted" : "short");
    fault_system_writes({.most = 7, .interrupt_odd = interrupted});
    std::filesystem::remove(output_);
    OutputPacket output;
    ASSERT_TRUE(run(output, [](const std::string&, std::size_t) {}));
    output.close(report_);
    EXPECT_STATUS(output.failure(), PS_OK);
    EXPECT_EQ(read_file(output_), packet_of(GetParam(), GetParam().text_sizes.size()));
  }
}

// A failed system write, whichever it is, stops the output at once with
// its error, and leaves the packet of the messages that reached the disk
// before, with nothing behind it (or no file, when the empty packet could
// not be written).
TEST_P(OutputPacketScript, AFailedWriteLeavesTheLastPacketOnDisk) {
  const Script& script = GetParam();
  struct Outcome {
    PacketStatus failure = PS_OK;
    int error = 0;
    std::optional<std::string> left;  // the file; none when there is none
    bool written_after = false;       // a write after a failure was taken
    FaultHit fault;
  };
  for (const int error : {EIO, ENOSPC}) {
    fail_each_in_turn(
        {FaultKind::write_failure, 0, error},
        [&](const Fault& fault) {
          Outcome outcome;
          OutputPacket output;
          outcome.fault = run_with(fault, output);
          outcome.failure = output.failure();
          outcome.error = output.failure_errno();
          if (std::filesystem::exists(output_)) outcome.left = read_file(output_);
          // A failed output takes no more bytes.
          if (outcome.fault.hit) outcome.written_after = output.write("x", 1);
          return outcome;
        },
        [&](const Outcome& outcome) {
          if (!outcome.fault.hit) {
            EXPECT_STATUS(outcome.failure, PS_OK);
            return;
          }
          EXPECT_STATUS(outcome.failure, PS_WRITE_ERROR);
          EXPECT_EQ(outcome.error, error);
          // Nothing was written after the failure but the putting back.
          EXPECT_FALSE(outcome.written_after);
          // Not even the empty packet reached the disk: no file.
          if (!outcome.left) return;
          EXPECT_EQ(as_a_reader_finds_it(*outcome.left), *outcome.left)
              << "bytes behind the end marker";
          EXPECT_TRUE(messages_in(script, *outcome.left)) << hex_dump(outcome.left->substr(0, 96));
        });
  }
}

// A kill in the middle of any system write leaves no file (the first one
// comes before the file has its name) or the packet of the first messages,
// as a reader finds it, whatever the interrupted write left behind it.
TEST_P(OutputPacketScript, AKillInAnyWriteLeavesACompletePacket) {
  const Script& script = GetParam();
  std::size_t largest_seen = 0;
  struct Outcome {
    long nth = 0;
    std::optional<std::string> killed;  // the file as the kill left it
    FaultHit fault;
  };
  fail_each_in_turn(
      {.kind = FaultKind::write_cut, .after_cut = look_at_the_killed_output},
      [&](const Fault& fault) {
        Outcome outcome;
        outcome.nth = fault.nth;
        killed = std::nullopt;
        OutputPacket output;
        outcome.fault = run_with(fault, output);
        outcome.killed = killed;
        return outcome;
      },
      [&](const Outcome& outcome) {
        if (!outcome.fault.hit) return;
        if (outcome.nth == 1) {
          EXPECT_FALSE(outcome.killed) << "a file before its first write was done";
          return;
        }
        ASSERT_TRUE(outcome.killed);
        const std::optional<std::size_t> held =
            messages_in(script, as_a_reader_finds_it(*outcome.killed));
        ASSERT_TRUE(held) << hex_dump(outcome.killed->substr(0, 96));
        largest_seen = std::max(largest_seen, *held);
      });
  // The kills came late enough to find messages on disk.
  if (script.text_sizes.size() > 1) {
    EXPECT_GT(largest_seen, 0u);
  }
}

// A message that was begun and not ended (the run was interrupted in it) is
// left out at the close, with whatever of it had reached the disk.
TEST_P(OutputPacketScript, AMessageNotEndedIsLeftOut) {
  const Script& script = GetParam();
  OutputPacket output;
  ASSERT_TRUE(run(output, [](const std::string&, std::size_t) {}));
  output.begin_message();
  for (const std::string& piece : message_pieces(99, 20000))
    ASSERT_TRUE(output.write(piece.data(), piece.size()));
  output.close(report_);
  EXPECT_STATUS(output.failure(), PS_OK);
  EXPECT_EQ(read_file(output_), packet_of(script, script.text_sizes.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, OutputPacketScript,
    ::testing::Values(Script{"NoMessage", {}}, Script{"OneShortMessage", {10}},
                      Script{"ShortMessages", {10, 0, 300, 1000, 2000, 3000, 50, 5}},
                      // Written out in the middle of the message, several times.
                      Script{"MessageLargerThanTheBuffer", {100, 40000, 100}},
                      Script{"MessagesAroundTheFlushSize", {4000, 4100, 8100, 8200, 1}}),
    table::CaseName());

// --- creating the output -------------------------------------------------------

class OutputCreation : public ::testing::Test {
 protected:
  void SetUp() override { output.name_file(output_.c_str()); }
  PacketDiagnostics report_;  // silent
  TempDir dir_;
  std::string output_ = dir_.path() + "/out.pkt";
  OutputPacket output;
};

// Without room for the write-back buffer nothing is touched: the old file
// stays as it was.
TEST_F(OutputCreation, NoMemoryForTheBufferTouchesNothing) {
  dir_.write("out.pkt", "old");
  StdoutCapture silenced;
  ArmedFault armed({FaultKind::allocation, 1});
  EXPECT_STATUS(output.prepare(report_), PS_NO_MEMORY);
  EXPECT_TRUE(armed.disarm().hit);
  EXPECT_EQ(read_file(output_), "old");
  output.close(report_);
}

// The file appears with the empty packet in it: from the moment its name
// exists, a reader finds a complete packet.
TEST_F(OutputCreation, TheFileAppearsWithItsEmptyPacket) {
  ASSERT_EQ(output.prepare(report_), PS_OK);
  unsigned char header[TYPE2_HEADER_SIZE];
  std::memcpy(header, HEADER.data(), TYPE2_HEADER_SIZE);
  ASSERT_EQ(output.create(header, report_), PS_OK);
  EXPECT_EQ(read_file(output_), HEADER + std::string(3, '\0'));
  output.close(report_);
  EXPECT_EQ(read_file(output_), HEADER + std::string(3, '\0'));
}

// Bytes handed over before the output is created or after it is closed are
// refused at once, and the file is left as it is.
TEST_F(OutputCreation, WritesOutsideTheOpenOutputAreRefused) {
  const std::string piece(100, 'x');
  EXPECT_FALSE(output.write(piece.data(), piece.size()));
  ASSERT_EQ(output.prepare(report_), PS_OK);
  EXPECT_FALSE(output.write(piece.data(), piece.size()));
  unsigned char header[TYPE2_HEADER_SIZE];
  std::memcpy(header, HEADER.data(), TYPE2_HEADER_SIZE);
  ASSERT_EQ(output.create(header, report_), PS_OK);
  output.close(report_);
  EXPECT_FALSE(output.write(piece.data(), piece.size()));
  EXPECT_EQ(read_file(output_), HEADER + std::string(3, '\0'));
}

}  // namespace
