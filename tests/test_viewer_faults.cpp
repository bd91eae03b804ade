// The viewer's processing with the Nth allocation or the Nth file operation
// failing, for every N: each run ends with a documented status, with the
// packet closed and nothing leaked.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "fault_loop.h"
#include "fault_packets.h"
#include "lumeno_context.h"
#include "packet_diagnostics.h"
#include "packet_files.h"
#include "packet_loop.h"
#include "status_names.h"
#include "stdout_capture.h"
#include "test_cases.h"

namespace {

struct Outcome {
  PacketStatus status = PS_OK;
  std::int32_t count = 0;
  Leftovers left;  // what the run left behind
  FaultHit fault;
};

class ViewerFaults : public ::testing::TestWithParam<FaultPacket> {
 protected:
  void SetUp() override {
    path_ = dir_.write("packet.3kt", GetParam().bytes);
    // Made before any failure is armed, and unbuffered, so that reporting
    // allocates nothing.
    errors_ = std::tmpfile();
    ASSERT_NE(errors_, nullptr);
    std::setvbuf(errors_, nullptr, _IONBF, 0);
    reference_ = run({});
    ASSERT_STATUS(reference_.status, PS_END_OF_PKT);
  }
  void TearDown() override {
    if (errors_ != nullptr) std::fclose(errors_);
  }

  // The listing itself is checked elsewhere; here it only has to be made.
  // The diagnostics are kept for errors().
  Outcome run(const Fault& fault) {
    Outcome outcome;
    std::rewind(errors_);
    static_cast<void>(ftruncate(fileno(errors_), 0));
    const LeftoverCount leftovers;
    {
      // Armed before the run's own objects are made, and disarmed after they
      // are gone: their allocations fail in turn too.
      ArmedFault armed(fault);
      {
        StdoutCapture silenced;
        const DiagnosticSink sink{"lumeno", errors_, false};
        PacketProgress progress;
        PacketDiagnostics diagnostics(sink, "packet.3kt", progress);
        LumenoContext context(OutputForm::raw, progress);
        outcome.count = pkt_process(&context, path_.c_str(), &outcome.status, diagnostics);
      }
      outcome.fault = armed.disarm();
    }
    outcome.left = leftovers.left();
    return outcome;
  }

  // What every run must show: nothing leaked or left open, and the
  // reference outcome when the failure did not happen.
  void expect_clean_end(const Outcome& outcome) const {
    expect_nothing_left(outcome.left);
    if (!outcome.fault.hit) {
      EXPECT_STATUS(outcome.status, reference_.status);
      EXPECT_EQ(outcome.count, reference_.count);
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
        const std::string reported = errors();
        EXPECT_NE(reported.find("lumeno: packet.3kt: out of memory"), std::string::npos)
            << reported;
      });
  EXPECT_GT(failures, 2) << "the runs allocate";
}

void expect_failure_outcome(const Outcome& outcome) {
  switch (outcome.fault.operation) {
    case HostOperation::open:
      EXPECT_STATUS(outcome.status, PS_OPEN_ERROR);
      EXPECT_EQ(outcome.count, 0);
      break;
    case HostOperation::close:
      EXPECT_STATUS(outcome.status, PS_END_OF_PKT);
      break;
    default:
      EXPECT_TRUE(outcome.status == PS_NOT_TYPE3 || outcome.status == PS_BAD_PKT_HEADER ||
                  outcome.status == PS_READ_ERROR || outcome.status == PS_END_OF_PKT ||
                  outcome.status == PS_BAD_MSG_HEADER)
          << status_name(outcome.status);
  }
}

TEST_P(ViewerFaults, EveryFileOperationFailure) {
  for (const FaultKind kind : {FaultKind::operation, FaultKind::operation_onwards}) {
    fail_each_in_turn(
        kind, [&](const Fault& fault) { return run(fault); },
        [&](const Outcome& outcome) {
          expect_clean_end(outcome);
          if (outcome.fault.hit) expect_failure_outcome(outcome);
        });
  }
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

INSTANTIATE_TEST_SUITE_P(Packets, ViewerFaults, ::testing::ValuesIn(fault_packets()),
                         table::CaseName());

}  // namespace
