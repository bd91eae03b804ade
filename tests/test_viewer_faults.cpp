// The viewer's processing of type 3 and type 2 packets with the Nth
// allocation or the Nth file operation failing, for every N: each run ends
// with a documented status, with the packet closed and nothing leaked;
// memory running out always ends the run with PS_NO_MEMORY, after a
// listing that is the start of the whole one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "fault_loop.h"
#include "fault_packets.h"
#include "lumeno_context.h"
#include "packet_diagnostics.h"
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

const std::vector<FaultPacket>& type2_packets() {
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

// A packet of one format, and what the viewer may end with when one of its
// file operations fails.
struct ViewerFaultCase {
  const char* name;
  std::string bytes;
  const char* file_name;
  PacketFormats formats;
  std::vector<PacketStatus> after_failed_operation;  // but an open or a close
};

using table::PrintTo;

std::vector<ViewerFaultCase> type3_cases() {
  std::vector<ViewerFaultCase> cases;
  cases.reserve(fault_packets().size());
  for (const FaultPacket& packet : fault_packets())
    cases.push_back(
        {packet.name,
         packet.bytes,
         "packet.3kt",
         PacketFormats::type3,
         {PS_NOT_TYPE3, PS_BAD_PKT_HEADER, PS_READ_ERROR, PS_END_OF_PKT, PS_BAD_MSG_HEADER}});
  return cases;
}

// The first look at a type 2 file decides its format: when that fails it is
// read as a type 3 packet, which it is not.
std::vector<ViewerFaultCase> type2_cases() {
  std::vector<ViewerFaultCase> cases;
  cases.reserve(type2_packets().size());
  for (const FaultPacket& packet : type2_packets())
    cases.push_back({packet.name,
                     packet.bytes,
                     "packet.pkt",
                     PacketFormats::type3_and_type2,
                     {PS_READ_ERROR, PS_NOT_TYPE3, PS_BAD_MSG_HEADER, PS_END_OF_PKT}});
  return cases;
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

class ViewerFaults : public ::testing::TestWithParam<ViewerFaultCase> {
 protected:
  void SetUp() override {
    path_ = dir_.write(GetParam().file_name, GetParam().bytes);
    listing_path_ = dir_.path() + "/listing";
    // Made before any failure is armed, and unbuffered, so that reporting
    // allocates nothing.
    errors_ = std::tmpfile();
    ASSERT_NE(errors_, nullptr);
    std::setvbuf(errors_, nullptr, _IONBF, 0);
    reference_ = run({});
    ASSERT_STATUS(reference_.status, PS_END_OF_PKT);
    ASSERT_GT(reference_.count, 0);
  }
  void TearDown() override {
    if (errors_ != nullptr) std::fclose(errors_);
  }

  // Runs the viewer's processing with its listing in a file and its
  // diagnostics kept for errors().
  Outcome run(const Fault& fault) {
    Outcome outcome;
    std::rewind(errors_);
    static_cast<void>(ftruncate(fileno(errors_), 0));
    const LeftoverCount leftovers;
    {
      StdoutCapture captured(listing_path_.c_str(), true);
      // Armed before the run's own objects are made, and disarmed after they
      // are gone: their allocations fail in turn too.
      ArmedFault armed(fault);
      {
        const DiagnosticSink sink{"lumeno", errors_, false};
        PacketProgress progress;
        PacketDiagnostics diagnostics(sink, GetParam().file_name, progress);
        LumenoContext context(OutputForm::raw, progress);
        outcome.count =
            pkt_process(&context, path_.c_str(), &outcome.status, diagnostics, GetParam().formats);
      }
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
      EXPECT_EQ(outcome.count, reference_.count);
      EXPECT_EQ(outcome.listing, reference_.listing);
    }
  }

  // What the last run reported.
  std::string errors() {
    std::rewind(errors_);
    std::string text;
    for (int c; (c = std::fgetc(errors_)) != EOF;) text += static_cast<char>(c);
    return text;
  }

  TempDir dir_;
  std::string path_;
  std::string listing_path_;
  std::FILE* errors_ = nullptr;
  Outcome reference_{};
};

TEST_P(ViewerFaults, EveryAllocationFailure) {
  const long failures = fail_each_in_turn(
      FaultKind::allocation, [&](const Fault& fault) { return run(fault); },
      [&](const Outcome& outcome) {
        expect_clean_end(outcome);
        if (!outcome.fault.hit) return;
        // Whatever allocation is lost, the processing stops as out of memory:
        // no message is listed with a field lost, and none is left out.
        EXPECT_STATUS(outcome.status, PS_NO_MEMORY);
        EXPECT_LE(outcome.count, reference_.count);
        EXPECT_EQ(outcome.listing, reference_.listing.substr(0, outcome.listing.size()));
        const std::string reported = errors();
        EXPECT_NE(reported.find(std::string("lumeno: ") + GetParam().file_name + ": out of memory"),
                  std::string::npos)
            << reported;
      });
  EXPECT_GT(failures, 4) << "the runs allocate";
}

TEST_P(ViewerFaults, EveryFileOperationFailure) {
  bool read_error = false;
  for (const FaultKind kind : {FaultKind::operation, FaultKind::operation_onwards}) {
    fail_each_in_turn(
        kind, [&](const Fault& fault) { return run(fault); },
        [&](const Outcome& outcome) {
          expect_clean_end(outcome);
          if (!outcome.fault.hit) return;
          EXPECT_LE(outcome.count, reference_.count);
          switch (outcome.fault.operation) {
            case HostOperation::open:
              EXPECT_STATUS(outcome.status, PS_OPEN_ERROR);
              EXPECT_EQ(outcome.count, 0);
              break;
            case HostOperation::close:
              EXPECT_STATUS(outcome.status, PS_END_OF_PKT);
              break;
            default: {
              const std::vector<PacketStatus>& allowed = GetParam().after_failed_operation;
              EXPECT_NE(std::find(allowed.begin(), allowed.end(), outcome.status), allowed.end())
                  << status_name(outcome.status);
            }
          }
          read_error = read_error || outcome.status == PS_READ_ERROR;
        });
  }
  EXPECT_TRUE(read_error) << "a failed read of a header or a record is a read error";
}

// A read failure in a message's first chunk stops the processing with
// PS_READ_ERROR; one in a later chunk is overwritten by the next header read.
TEST(ViewerChunkFailure, FirstAndLaterChunks) {
  TempDir dir;
  const std::string path = dir.write("p.3kt", fault_packets()[2].bytes);
  std::vector<PacketStatus> statuses;
  struct ChunkOutcome {
    PacketStatus status = PS_OK;
    FaultHit fault;
  };
  fail_each_in_turn(
      FaultKind::operation,
      [&](const Fault& fault) {
        ChunkOutcome outcome;
        StdoutCapture silenced;
        PacketProgress progress;
        PacketDiagnostics silent(progress);
        LumenoContext context(OutputForm::raw, progress);
        ArmedFault armed(fault);
        pkt_process(&context, path.c_str(), &outcome.status, silent);
        outcome.fault = armed.disarm();
        return outcome;
      },
      [&](const ChunkOutcome& outcome) {
        if (outcome.fault.hit && outcome.fault.operation == HostOperation::read)
          statuses.push_back(outcome.status);
      });
  // Reads served from the buffer still count as reads: the header lines, the
  // first chunk, the second and third chunks.
  EXPECT_NE(std::find(statuses.begin(), statuses.end(), PS_READ_ERROR), statuses.end());
  EXPECT_NE(std::find(statuses.begin(), statuses.end(), PS_END_OF_PKT), statuses.end());
}

// Failed reads, opens and closes are reported with the file's name and the
// host's text for the error (the seam gives EIO).
TEST(ViewerFileFailures, AreReportedWithTheHostsText) {
  TempDir dir;
  const std::string path = dir.write("p.3kt", fault_packets()[2].bytes);
  std::vector<HostOperation> reported;
  struct ReportOutcome {
    std::string errors;
    FaultHit fault;
  };
  fail_each_in_turn(
      FaultKind::operation,
      [&](const Fault& fault) {
        ReportOutcome outcome;
        std::FILE* stream = std::tmpfile();
        EXPECT_NE(stream, nullptr);
        {
          const DiagnosticSink sink{"lumeno", stream, false};
          PacketProgress progress;
          PacketDiagnostics diagnostics(sink, "p.3kt", progress);
          LumenoContext context(OutputForm::raw, progress);
          PacketStatus status = PS_OK;
          StdoutCapture silenced;
          ArmedFault armed(fault);
          pkt_process(&context, path.c_str(), &status, diagnostics);
          outcome.fault = armed.disarm();
        }
        std::rewind(stream);
        for (int c; (c = std::fgetc(stream)) != EOF;) outcome.errors += static_cast<char>(c);
        std::fclose(stream);
        return outcome;
      },
      [&](const ReportOutcome& outcome) {
        if (!outcome.fault.hit) return;
        const HostOperation operation = outcome.fault.operation;
        const char* expected = operation == HostOperation::read    ? "read failed: "
                               : operation == HostOperation::close ? "close failed: "
                               : operation == HostOperation::open  ? ""
                                                                   : nullptr;
        if (expected == nullptr) return;
        EXPECT_NE(
            outcome.errors.find(std::string("lumeno: p.3kt: ") + expected + "Input/output error\n"),
            std::string::npos)
            << outcome.errors;
        reported.push_back(operation);
      });
  for (const HostOperation operation :
       {HostOperation::open, HostOperation::read, HostOperation::close})
    EXPECT_NE(std::find(reported.begin(), reported.end(), operation), reported.end())
        << ::testing::PrintToString(operation);
}

INSTANTIATE_TEST_SUITE_P(Type3, ViewerFaults, ::testing::ValuesIn(type3_cases()),
                         table::CaseName());
INSTANTIATE_TEST_SUITE_P(Type2, ViewerFaults, ::testing::ValuesIn(type2_cases()),
                         table::CaseName());

}  // namespace
