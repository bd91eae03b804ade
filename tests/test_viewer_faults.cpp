// The viewer's processing of type 3 and type 2 packets with the Nth
// allocation or the Nth file operation failing, for every N, in every form
// that it writes (the listing, the summary and the JSON lines, decoded and
// not): each run ends with a documented status, with the packet closed and
// nothing leaked; memory running out always ends the run with PS_NO_MEMORY
// and says so, after an output that is the start of the whole one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "fault_loop.h"
#include "fault_packets.h"
#include "listing_writer.h"
#include "lumeno_context.h"
#include "lumeno_run.h"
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

// A form that the viewer writes, as the command line asks for it: the
// decoded forms decode every message (from CP437 where it names no
// character set), and the visible one is a terminal's, whose decoded texts
// are written as they come; the checks of --check, in the compiler form
// and as JSON.
struct ViewerForm {
  const char* name;
  LumenoMode mode;
  bool decoded;
  OutputForm shown = OutputForm::raw;
  bool check = false;
};

constexpr ViewerForm FORMS[] = {
    {"Listing", LumenoMode::listing, false},
    {"DecodedListing", LumenoMode::listing, true},
    {"VisibleDecodedListing", LumenoMode::listing, true, OutputForm::visible_utf8},
    {"Summary", LumenoMode::summary, false},
    {"DecodedSummary", LumenoMode::summary, true},
    {"Json", LumenoMode::json, false},
    {"Check", LumenoMode::listing, false, OutputForm::raw, true},
    {"CheckJson", LumenoMode::json, false, OutputForm::raw, true}};

// A packet of one format in one form, and what the viewer may end with
// when one of its file operations fails.
struct ViewerFaultCase {
  std::string name;
  std::string bytes;
  const char* file_name;
  ViewerForm form;
  std::vector<PacketStatus> after_failed_operation;  // but an open or a close
};

using table::PrintTo;

// Each packet in each form.
void add_in_every_form(std::vector<ViewerFaultCase>& cases, const FaultPacket& packet,
                       const char* file_name, const std::vector<PacketStatus>& after_failure) {
  for (const ViewerForm& form : FORMS)
    cases.push_back(
        {std::string(packet.name) + "_" + form.name, packet.bytes, file_name, form, after_failure});
}

std::vector<ViewerFaultCase> type3_cases() {
  std::vector<ViewerFaultCase> cases;
  for (const FaultPacket& packet : fault_packets())
    add_in_every_form(
        cases, packet, "packet.3kt",
        {PS_NOT_TYPE3, PS_BAD_PKT_HEADER, PS_READ_ERROR, PS_END_OF_PKT, PS_BAD_MSG_HEADER});
  return cases;
}

// The first look at a type 2 file decides its format: when that fails it is
// read as a type 3 packet, which it is not.
std::vector<ViewerFaultCase> type2_cases() {
  std::vector<ViewerFaultCase> cases;
  for (const FaultPacket& packet : type2_packets())
    add_in_every_form(cases, packet, "packet.pkt",
                      {PS_READ_ERROR, PS_NOT_TYPE3, PS_BAD_MSG_HEADER, PS_END_OF_PKT});
  return cases;
}

LumenoForm lumeno_form(const ViewerForm& form) {
  LumenoForm how;
  how.mode = form.mode;
  how.shown = form.shown;
  how.check = form.check;
  if (form.decoded) {
    how.decoded_into = "UTF-8";
    how.fallback = "CP437";
  }
  return how;
}

// The output without its end, which says how the run ended: the count line
// and error report, or the JSON lines' last object, or a check's summary
// line. A JSON line that a failure cut short ends with a newline of its own
// before it.
std::string body_of(const std::string& output, const ViewerForm& form) {
  const LumenoMode mode = form.mode;
  if (mode == LumenoMode::json || form.check) {
    const std::size_t last = output.rfind('\n', output.size() >= 2 ? output.size() - 2 : 0);
    return last == std::string::npos ? std::string() : output.substr(0, last + 1);
  }
  const std::size_t end = output.rfind("\n\n\n ** \"Processed\" ");
  return end == std::string::npos ? output : output.substr(0, end);
}

// The count of messages that the output's end gives; of a check, the
// count of findings (0 for a packet not checked).
long count_of(const std::string& output, const ViewerForm& form) {
  static const std::regex JSON_COUNT("\"messages\":([0-9]+)");
  static const std::regex COUNT_LINE("\"Processed\" ([0-9]+) msgs");
  static const std::regex FINDINGS("\"findings\":([0-9]+)|: ([0-9]+) findings? in |not checked");
  std::smatch match;
  const std::string end = output.substr(body_of(output, form).size());
  if (form.check) {
    if (!std::regex_search(end, match, FINDINGS)) return -1;
    if (match[1].matched) return std::stol(match[1]);
    return match[2].matched ? std::stol(match[2]) : 0;
  }
  return std::regex_search(end, match, form.mode == LumenoMode::json ? JSON_COUNT : COUNT_LINE)
             ? std::stol(match[1])
             : -1;
}

struct Outcome {
  PacketStatus status = PS_OK;
  Leftovers left;  // what the run left behind
  FaultHit fault;
  std::string output;
};

class ViewerFaults : public ::testing::TestWithParam<ViewerFaultCase> {
 protected:
  void SetUp() override {
    path_ = dir_.write(GetParam().file_name, GetParam().bytes);
    output_path_ = dir_.path() + "/output";
    // Made before any failure is armed, and unbuffered, so that reporting
    // allocates nothing.
    errors_ = std::tmpfile();
    ASSERT_NE(errors_, nullptr);
    std::setvbuf(errors_, nullptr, _IONBF, 0);
    reference_ = run({});
    ASSERT_STATUS(reference_.status, PS_END_OF_PKT);
    // A check of a packet that breaks nothing writes its summary alone.
    if (!GetParam().form.check) {
      ASSERT_NE(body_of(reference_.output, GetParam().form), "");
    }
  }
  void TearDown() override {
    if (errors_ != nullptr) std::fclose(errors_);
  }

  // Runs the viewer in the case's form, as the program does, with its output
  // in a file and its diagnostics kept for errors().
  Outcome run(const Fault& fault) {
    Outcome outcome;
    std::rewind(errors_);
    static_cast<void>(ftruncate(fileno(errors_), 0));
    const LeftoverCount leftovers;
    {
      StdoutCapture captured(output_path_.c_str(), true);
      // Armed before the run's own objects are made, and disarmed after they
      // are gone: their allocations fail in turn too.
      ArmedFault armed(fault);
      {
        const DiagnosticSink sink{"lumeno", errors_, false};
        PacketProgress progress;
        PacketDiagnostics diagnostics(sink, GetParam().file_name, progress);
        const LumenoForm form = lumeno_form(GetParam().form);
        std::uint64_t findings = 0;
        outcome.status = form.check ? check_packet(form, path_.c_str(), diagnostics, &findings)
                                    : run_lumeno(form, path_.c_str(), diagnostics);
      }
      outcome.fault = armed.disarm();
    }
    outcome.left = leftovers.left();
    outcome.output = read_file(output_path_);
    return outcome;
  }

  // What every run must show: nothing leaked or left open, and the
  // reference outcome when the failure did not happen.
  void expect_clean_end(const Outcome& outcome) const {
    expect_nothing_left(outcome.left);
    if (!outcome.fault.hit) {
      EXPECT_STATUS(outcome.status, reference_.status);
      EXPECT_EQ(outcome.output, reference_.output);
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
  std::string output_path_;
  std::FILE* errors_ = nullptr;
  Outcome reference_{};
};

TEST_P(ViewerFaults, EveryAllocationFailure) {
  const ViewerForm& form = GetParam().form;
  const bool json = form.mode == LumenoMode::json;
  const std::string whole = body_of(reference_.output, form);
  const long failures = fail_each_in_turn(
      FaultKind::allocation, [&](const Fault& fault) { return run(fault); },
      [&](const Outcome& outcome) {
        expect_clean_end(outcome);
        if (!outcome.fault.hit) return;
        // Whatever allocation is lost, the processing stops as out of memory
        // and says so: no message is written with a field lost, and what was
        // written before the failure stays as it was.
        EXPECT_STATUS(outcome.status, PS_NO_MEMORY);
        EXPECT_LE(count_of(outcome.output, form), count_of(reference_.output, form));
        std::string body = body_of(outcome.output, form);
        if (json && !form.check && !body.empty() && !whole.starts_with(body))
          body.pop_back();  // the newline that ends a cut line
        EXPECT_TRUE(whole.starts_with(body)) << body;
        static const std::regex COUNT_LINE(
            "\n\n\n \\*\\* \"Processed\" [0-9]+ msgs\n\nERROR: Out of memory \\(errno = "
            "[0-9]+\\)\n");
        static const std::regex JSON_END(
            "\\{\"record\":\"end\",\"messages\":[0-9]+,\"status\":1\\}\n");
        // A check that ran out of memory ends with the packet's summary,
        // which says so; where memory ran out for the writer itself, there
        // is none.
        static const std::regex CHECK_END(
            "(.*packet\\.(3kt|pkt): (.*; reading stopped|not checked): Out of memory \\(status "
            "1\\)\n)?");
        static const std::regex CHECK_JSON_END("(\\{\"record\":\"checked\",.*\"status\":1\\}\n)?");
        const std::regex& end =
            form.check ? (json ? CHECK_JSON_END : CHECK_END) : (json ? JSON_END : COUNT_LINE);
        EXPECT_TRUE(
            std::regex_match(outcome.output.substr(body_of(outcome.output, form).size()), end))
            << outcome.output;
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
          const long count = count_of(outcome.output, GetParam().form);
          EXPECT_GE(count, 0) << outcome.output;
          // A failed read leaves the reader inside a text, whose lines a
          // check may find to be a damaged header: a finding more.
          if (!GetParam().form.check) {
            EXPECT_LE(count, count_of(reference_.output, GetParam().form));
          }
          switch (outcome.fault.operation) {
            case HostOperation::open:
              EXPECT_STATUS(outcome.status, PS_OPEN_ERROR);
              EXPECT_EQ(count, 0);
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
        ListingWriter writer(OutputForm::raw, nullptr);
        LumenoContext context{writer, silent};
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
          ListingWriter writer(OutputForm::raw, nullptr);
          LumenoContext context{writer, diagnostics};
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
