// The viewer's processing of type 2 packets with the Nth allocation or the
// Nth file operation failing, for every N: memory running out always ends
// the run with PS_NO_MEMORY, after a listing that is the start of the
// whole one; every run closes the packet and leaks nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "fault_loop.h"
#include "fault_packets.h"
#include "lumeno_context.h"
#include "packet_files.h"
#include "packet_loop.h"
#include "status_names.h"
#include "stdout_capture.h"
#include "test_cases.h"
#include "type2_bytes.h"

namespace {

std::string long_text() {
  std::string text;
  for (int i = 0; i < 150; ++i) text += "line " + std::to_string(i) + " of a long text\r";
  return text;
}

const std::vector<FaultPacket>& packets() {
  static const std::vector<FaultPacket> list = {
      {"fsc0045_netmail",
       type2::fsc0045_header({2, 250, 10, 3, "testnet"}, {2, 250, 20, 0, "testnet"}, "pw") +
           type2::packed({250, 10, 250, 20, "Fri  5 Jan 90 08:30", "Bob", "Alice", "Hello",
                          "\x01INTL 1:250/20 2:250/10\r\x01MSGID: a 1\r\x01REPLY: b 2\r"
                          "\x01PRIV\r\x01TOPT 7\rHi\r"}) +
           type2::packed({250, 11, 250, 20, "Fri  5 Jan 90 08:31", "Carol", "Dan", "", "x"}) +
           type2::END_MARKER},
      {"fsc0048_conference",
       type2::fsc0048_header({2, 250, 1, 4, ""}, {2, 250, 20, 0, ""}, "", 0x1234, true) +
           type2::packed({250, 1, 250, 20, "Sun 20 Dec 26 10:15", "All", "Dan", "News",
                          "AREA:ECHO\r\x01MSGID: c 3\r\x01PID: x\r" + long_text()}) +
           type2::END_MARKER},
  };
  return list;
}

// The listing without its message numbers, which run on through the
// process's runs.
std::string unnumbered(const std::string& listing) {
  static const std::regex NUMBER(" \\*\\* Message #[0-9]+:");
  return std::regex_replace(listing, NUMBER, " ** Message #:");
}

struct Outcome {
  PacketStatus status = PS_OK;
  std::int32_t count = 0;
  Leftovers left;  // what the run left behind
  FaultHit fault;
  std::string listing;
};

class Type2Faults : public ::testing::TestWithParam<FaultPacket> {
 protected:
  void SetUp() override {
    path_ = dir_.write("packet.pkt", GetParam().bytes);
    listing_path_ = dir_.path() + "/listing";
    reference_ = run({});
    ASSERT_STATUS(reference_.status, PS_END_OF_PKT);
    ASSERT_GT(reference_.count, 0);
  }

  // Runs the viewer's processing with its listing in a file, and its
  // diagnostics, which name the failures, out of the test's output.
  Outcome run(const Fault& fault) {
    Outcome outcome;
    const LeftoverCount leftovers;
    {
      StdoutCapture captured(listing_path_.c_str(), true);
      ArmedFault armed(fault);
      {
        PacketProgress progress;
        PacketDiagnostics silent(progress);
        LumenoContext context(OutputForm::raw, progress);
        outcome.count = pkt_process(&context, path_.c_str(), &outcome.status, silent,
                                    PacketFormats::type3_and_type2);
      }
      // Disarmed before the test's own allocations and reads.
      outcome.fault = armed.disarm();
    }
    outcome.left = leftovers.left();
    outcome.listing = unnumbered(read_file(listing_path_));
    return outcome;
  }

  // What every run must show: nothing leaked or left open, and the
  // reference outcome when the failure did not happen.
  void expect_clean_end(const Outcome& outcome) const {
    expect_nothing_left(outcome.left);
    if (!outcome.fault.hit) {
      EXPECT_STATUS(outcome.status, reference_.status);
      EXPECT_EQ(outcome.listing, reference_.listing);
    }
  }

  TempDir dir_;
  std::string path_;
  std::string listing_path_;
  Outcome reference_{};
};

TEST_P(Type2Faults, EveryAllocationFailure) {
  const long failures = fail_each_in_turn(
      FaultKind::allocation, [&](const Fault& fault) { return run(fault); },
      [&](const Outcome& outcome) {
        expect_clean_end(outcome);
        if (!outcome.fault.hit) return;
        EXPECT_STATUS(outcome.status, PS_NO_MEMORY);
        EXPECT_LE(outcome.count, reference_.count);
        // Nothing is listed with a field lost.
        EXPECT_EQ(outcome.listing, reference_.listing.substr(0, outcome.listing.size()));
      });
  EXPECT_GT(failures, 4) << "the runs allocate";
}

TEST_P(Type2Faults, EveryFileOperationFailure) {
  bool read_error = false;
  for (const FaultKind kind : {FaultKind::operation, FaultKind::operation_onwards}) {
    fail_each_in_turn(
        kind, [&](const Fault& fault) { return run(fault); },
        [&](const Outcome& outcome) {
          expect_clean_end(outcome);
          if (!outcome.fault.hit) return;
          if (outcome.fault.operation == HostOperation::open) {
            EXPECT_STATUS(outcome.status, PS_OPEN_ERROR);
            return;
          }
          // The first look at the file decides its format: when that fails it
          // is read as a type 3 packet, which it is not.
          EXPECT_TRUE(outcome.status == PS_READ_ERROR || outcome.status == PS_NOT_TYPE3 ||
                      outcome.status == PS_BAD_MSG_HEADER || outcome.status == PS_END_OF_PKT)
              << status_name(outcome.status);
          EXPECT_LE(outcome.count, reference_.count);
          read_error = read_error || outcome.status == PS_READ_ERROR;
        });
  }
  EXPECT_TRUE(read_error) << "a failed read of a header or a record is a read error";
}

INSTANTIATE_TEST_SUITE_P(Packets, Type2Faults, ::testing::ValuesIn(packets()), table::CaseName());

}  // namespace
