// The viewer's processing of type 2 packets with the Nth allocation or the
// Nth file operation failing, for every N: memory running out always ends
// the run with PS_NO_MEMORY, after a listing that is the start of the
// whole one; every run closes the packet and leaks nothing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "fault_control.h"
#include "packet_files.h"
#include "packet_loop.h"
#include "text_layout.h"
#include "type2_packets.h"

namespace {

struct Type2FaultPacket {
  const char* name;
  std::string bytes;
};

void PrintTo(const Type2FaultPacket& packet, std::ostream* os) { *os << packet.name; }

std::string long_text() {
  std::string text;
  for (int i = 0; i < 150; ++i) text += "line " + std::to_string(i) + " of a long text\r";
  return text;
}

const std::vector<Type2FaultPacket>& packets() {
  static const std::vector<Type2FaultPacket> list = {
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
  PacketStatus status;
  std::int32_t count;
  long leaked;              // allocations the processing left behind
  bool hit;                 // whether the armed failure happened
  HostOperation operation;  // the operation it hit
  std::string listing;
};

class Type2Faults : public ::testing::TestWithParam<Type2FaultPacket> {
 protected:
  void SetUp() override {
    path_ = dir_.write("packet.pkt", GetParam().bytes);
    listing_path_ = dir_.path() + "/listing";
    reference_ = run();
    ASSERT_EQ(reference_.status, PS_END_OF_PKT);
    ASSERT_GT(reference_.count, 0);
  }

  // Runs the viewer's processing with its listing in a file, and its
  // diagnostics, which name the failures, out of the test's output.
  Outcome run() {
    const long live = live_allocations();
    std::fflush(stdout);
    const int saved_out = dup(STDOUT_FILENO);
    const int saved_err = dup(STDERR_FILENO);
    const int listing = open(listing_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int null = open("/dev/null", O_WRONLY);
    dup2(listing, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    Outcome outcome{PS_OK, 0, 0, false, HostOperation::open, ""};
    TextLayout layout;
    outcome.count = pkt_process(&layout, path_.c_str(), &outcome.status, nullptr,
                                PacketFormats::type3_and_type2);
    std::fflush(stdout);
    dup2(saved_out, STDOUT_FILENO);
    dup2(saved_err, STDERR_FILENO);
    for (int fd : {saved_out, saved_err, listing, null}) close(fd);
    outcome.leaked = live_allocations() - live;
    // Disarmed before the test's own allocations and reads.
    outcome.hit = allocation_failed() || host_operation_failed();
    outcome.operation = failed_host_operation();
    fail_allocation(0);
    fail_host_operation(0);
    outcome.listing = unnumbered(read_file(listing_path_));
    return outcome;
  }

  TempDir dir_;
  std::string path_;
  std::string listing_path_;
  Outcome reference_{};
};

TEST_P(Type2Faults, EveryAllocationFailure) {
  const int descriptors = open_descriptors();
  for (long nth = 1;; ++nth) {
    SCOPED_TRACE("allocation " + std::to_string(nth));
    fail_allocation(nth);
    const Outcome outcome = run();
    const bool hit = outcome.hit;
    EXPECT_EQ(outcome.leaked, 0);
    EXPECT_EQ(open_descriptors(), descriptors);
    if (!hit) {
      EXPECT_EQ(outcome.status, reference_.status);
      EXPECT_EQ(outcome.listing, reference_.listing);
      EXPECT_GT(nth, 5) << "the runs allocate";
      break;
    }
    EXPECT_EQ(outcome.status, PS_NO_MEMORY);
    EXPECT_LE(outcome.count, reference_.count);
    // Nothing is listed with a field lost.
    EXPECT_EQ(outcome.listing, reference_.listing.substr(0, outcome.listing.size()));
  }
}

TEST_P(Type2Faults, EveryFileOperationFailure) {
  const int descriptors = open_descriptors();
  bool read_error = false;
  for (bool persistent : {false, true}) {
    for (long nth = 1;; ++nth) {
      SCOPED_TRACE((persistent ? "from operation " : "operation ") + std::to_string(nth));
      fail_host_operation(nth, persistent);
      const Outcome outcome = run();
      const bool hit = outcome.hit;
      const HostOperation operation = outcome.operation;
      EXPECT_EQ(outcome.leaked, 0);
      EXPECT_EQ(open_descriptors(), descriptors);
      if (!hit) {
        EXPECT_EQ(outcome.status, reference_.status);
        EXPECT_EQ(outcome.listing, reference_.listing);
        break;
      }
      if (operation == HostOperation::open) {
        EXPECT_EQ(outcome.status, PS_OPEN_ERROR);
        continue;
      }
      // The first look at the file decides its format: when that fails it
      // is read as a type 3 packet, which it is not.
      EXPECT_TRUE(outcome.status == PS_READ_ERROR || outcome.status == PS_NOT_TYPE3 ||
                  outcome.status == PS_BAD_MSG_HEADER || outcome.status == PS_END_OF_PKT)
          << outcome.status;
      EXPECT_LE(outcome.count, reference_.count);
      read_error = read_error || outcome.status == PS_READ_ERROR;
    }
  }
  EXPECT_TRUE(read_error) << "a failed read of a header or a record is a read error";
}

INSTANTIATE_TEST_SUITE_P(Packets, Type2Faults, ::testing::ValuesIn(packets()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
