// The viewer's processing with the Nth allocation or the Nth file operation
// failing, for every N: each run ends with a documented status, with the
// packet closed and nothing leaked.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "fault_control.h"
#include "fault_packets.h"
#include "packet_diagnostics.h"
#include "packet_files.h"
#include "packet_loop.h"
#include "text_layout.h"

namespace {

struct Outcome {
  PacketStatus status;
  std::int32_t count;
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
    reference_ = run();
    ASSERT_EQ(reference_.status, PS_END_OF_PKT);
  }
  void TearDown() override {
    if (errors_ != nullptr) std::fclose(errors_);
  }

  // The listing itself is checked elsewhere; here it only has to be made.
  // The diagnostics are kept for errors().
  Outcome run() {
    SilencedStdout silenced;
    Outcome outcome{PS_OK, 0};
    std::rewind(errors_);
    static_cast<void>(ftruncate(fileno(errors_), 0));
    const DiagnosticSink sink{"lumeno", errors_, false};
    PacketDiagnostics diagnostics(sink, "packet.3kt");
    TextLayout layout;
    outcome.count = pkt_process(&layout, path_.c_str(), &outcome.status, &diagnostics);
    return outcome;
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
  const int descriptors = open_descriptors();
  for (long nth = 1;; ++nth) {
    SCOPED_TRACE("allocation " + std::to_string(nth));
    const long live = live_allocations();
    fail_allocation(nth);
    const Outcome outcome = run();
    const bool hit = allocation_failed();
    fail_allocation(0);
    EXPECT_EQ(live_allocations(), live);
    EXPECT_EQ(open_descriptors(), descriptors);
    if (!hit) {
      EXPECT_EQ(outcome.status, reference_.status);
      EXPECT_EQ(outcome.count, reference_.count);
      EXPECT_GT(nth, 3) << "the runs allocate";
      break;
    }
    // Whatever allocation is lost, the processing stops as out of memory:
    // no message is listed with a field lost, and none is left out.
    EXPECT_EQ(outcome.status, PS_NO_MEMORY);
    EXPECT_LE(outcome.count, reference_.count);
    const std::string reported = errors();
    EXPECT_NE(reported.find("lumeno: packet.3kt: out of memory"), std::string::npos) << reported;
  }
}

void expect_failure_outcome(const Outcome& outcome, HostOperation operation) {
  switch (operation) {
    case HostOperation::open:
      EXPECT_EQ(outcome.status, PS_OPEN_ERROR);
      EXPECT_EQ(outcome.count, 0);
      break;
    case HostOperation::close:
      EXPECT_EQ(outcome.status, PS_END_OF_PKT);
      break;
    default:
      EXPECT_TRUE(outcome.status == PS_NOT_TYPE3 || outcome.status == PS_BAD_PKT_HEADER ||
                  outcome.status == PS_READ_ERROR || outcome.status == PS_END_OF_PKT ||
                  outcome.status == PS_BAD_MSG_HEADER)
          << outcome.status;
  }
}

TEST_P(ViewerFaults, EveryFileOperationFailure) {
  const int descriptors = open_descriptors();
  for (bool persistent : {false, true}) {
    for (long nth = 1;; ++nth) {
      SCOPED_TRACE((persistent ? "from operation " : "operation ") + std::to_string(nth));
      const long live = live_allocations();
      fail_host_operation(nth, persistent);
      const Outcome outcome = run();
      const bool hit = host_operation_failed();
      const HostOperation operation = failed_host_operation();
      fail_host_operation(0);
      EXPECT_EQ(live_allocations(), live);
      EXPECT_EQ(open_descriptors(), descriptors);
      if (!hit) {
        EXPECT_EQ(outcome.status, reference_.status);
        EXPECT_EQ(outcome.count, reference_.count);
        break;
      }
      expect_failure_outcome(outcome, operation);
    }
  }
}

// A read failure in a message's first chunk stops the processing with
// PS_READ_ERROR; one in a later chunk is overwritten by the next header read.
TEST(ViewerChunkFailure, FirstAndLaterChunks) {
  TempDir dir;
  const std::string path = dir.write("p.3kt", fault_packets()[2].bytes);
  std::vector<PacketStatus> statuses;
  for (long nth = 1;; ++nth) {
    fail_host_operation(nth);
    PacketStatus status = PS_OK;
    {
      SilencedStdout silenced;
      TextLayout layout;
      pkt_process(&layout, path.c_str(), &status);
    }
    const bool hit = host_operation_failed();
    const HostOperation operation = failed_host_operation();
    fail_host_operation(0);
    if (!hit) break;
    if (operation == HostOperation::read) statuses.push_back(status);
  }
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
  for (long nth = 1;; ++nth) {
    SCOPED_TRACE("operation " + std::to_string(nth));
    std::FILE* stream = std::tmpfile();
    ASSERT_NE(stream, nullptr);
    const DiagnosticSink sink{"lumeno", stream, false};
    PacketDiagnostics diagnostics(sink, "p.3kt");
    TextLayout layout;
    PacketStatus status = PS_OK;
    fail_host_operation(nth);
    {
      SilencedStdout silenced;
      pkt_process(&layout, path.c_str(), &status, &diagnostics);
    }
    const bool hit = host_operation_failed();
    const HostOperation operation = failed_host_operation();
    fail_host_operation(0);
    std::rewind(stream);
    std::string errors;
    for (int c; (c = std::fgetc(stream)) != EOF;) errors += static_cast<char>(c);
    std::fclose(stream);
    if (!hit) break;
    const char* expected = operation == HostOperation::read    ? "read failed: "
                           : operation == HostOperation::close ? "close failed: "
                           : operation == HostOperation::open  ? ""
                                                               : nullptr;
    if (expected == nullptr) continue;
    EXPECT_NE(errors.find(std::string("lumeno: p.3kt: ") + expected + "Input/output error\n"),
              std::string::npos)
        << errors;
    reported.push_back(operation);
  }
  for (const HostOperation operation :
       {HostOperation::open, HostOperation::read, HostOperation::close})
    EXPECT_NE(std::find(reported.begin(), reported.end(), operation), reported.end());
}

INSTANTIATE_TEST_SUITE_P(Packets, ViewerFaults, ::testing::ValuesIn(fault_packets()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
