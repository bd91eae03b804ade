// The converter's addressing: the INTL, FMPT and TOPT lines of netmail, the
// type 2+ packet header that --2plus asks for, and the options of the
// command line. Whole outputs compared with bytes laid out by hand.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "help_texts.h"
#include "packet_files.h"
#include "run_program.h"
#include "tarvik_output.h"
#include "test_cases.h"
#include "type2_bytes.h"

namespace {

using table::PrintTo;

const std::string TARVIK = TARVIK_PATH;

#define EXPECT_BYTES(actual, expected)                                         \
  EXPECT_TRUE((actual) == (expected))                                          \
      << "actual " << (actual).size() << " bytes:\n"                           \
      << hex_dump(actual) << "\nexpected " << (expected).size() << " bytes:\n" \
      << hex_dump(expected)

const std::string DATE_19900105_0830 = "Fri  5 Jan 90 08:30";
const std::string ADDRESS = "testnet#2:250/20";  // the command line's

class Addressing : public ::testing::Test {
 protected:
  ProgramRun convert(const std::vector<std::string>& options, const std::string& packet,
                     const RunOptions& run_options = {}) {
    const std::string input = dir_.write("in.3kt", packet);
    std::vector<std::string> arguments = options;
    arguments.insert(arguments.end(), {input, output_path(), ADDRESS});
    ProgramRun run = run_program(TARVIK, arguments, run_options);
    out_ = read_file(output_path());
    return run;
  }
  std::string output_path() const { return dir_.path() + "/out.pkt"; }

  TempDir dir_;
  std::string out_;
};

// --- the address lines of netmail -------------------------------------------

struct NetmailCase {
  const char* name;
  std::string packet_from, packet_to, area;
  std::string from, to;
  std::vector<std::string> extensions;
  type2::End header_origin, header_destination;
  type2::Record fields;
  std::string lines;  // the text's lines from the MSGID line on, and its end
};

class NetmailLines : public Addressing, public ::testing::WithParamInterface<NetmailCase> {};

TEST_P(NetmailLines, NameZonesAndPoints) {
  const NetmailCase& c = GetParam();
  const ProgramRun run =
      convert({}, type3::header({.from = c.packet_from, .to = c.packet_to, .area = c.area}) +
                      type3::message({.from = c.from, .to = c.to, .extensions = c.extensions}));
  EXPECT_BYTES(out_, type2::fsc0045_header(c.header_origin, c.header_destination) +
                         type2::record(c.fields) + c.lines + type2::TEXT_END_AND_MARKER);
  EXPECT_EQ(run.exit_status, 9) << run.output;
}

const std::string P1 = "Sysop@testnet#2:250/1";
const std::string P20 = "testnet#2:250/20";
const type2::End NODE_1{2, 250, 1, 0, "testnet"};
const type2::End NODE_20{2, 250, 20, 0, "testnet"};

type2::Record record(std::uint16_t orig_net, std::uint16_t orig_node, std::uint16_t dest_net,
                     std::uint16_t dest_node, const std::string& to_user = "Bob",
                     const std::string& from_user = "Alice") {
  return {orig_node,          dest_node, orig_net,  dest_net, 0,
          DATE_19900105_0830, to_user,   from_user, "Hello"};
}

INSTANTIATE_TEST_SUITE_P(
    Converter, NetmailLines,
    ::testing::Values(NetmailCase{"BetweenPoints",
                                  P1,
                                  P20,
                                  "",
                                  "Alice@testnet#2:250/10.3",
                                  "Bob@testnet#2:250/20.7",
                                  {},
                                  NODE_1,
                                  NODE_20,
                                  record(250, 10, 250, 20),
                                  "\x01MSGID: 1\r\x01INTL 2:250/20 2:250/10\r\x01"
                                  "FMPT 3\r\x01TOPT 7\rHi\r"},
                      NetmailCase{"FromAnotherZone",
                                  P1,
                                  P20,
                                  "",
                                  "Carol@othernet#1:105/42",
                                  "Bob@testnet#2:250/20",
                                  {},
                                  NODE_1,
                                  NODE_20,
                                  record(105, 42, 250, 20, "Bob", "Carol"),
                                  "\x01MSGID: 1\r\x01INTL 2:250/20 1:105/42\rHi\r"},
                      NetmailCase{"ToAPointInAnotherZone",
                                  P1,
                                  P20,
                                  "",
                                  "Alice@testnet#2:250/10",
                                  "Dave@othernet#3:40/5.6",
                                  {},
                                  NODE_1,
                                  NODE_20,
                                  record(250, 10, 40, 5, "Dave"),
                                  "\x01MSGID: 1\r\x01INTL 3:40/5 2:250/10\r\x01TOPT 6\rHi\r"},
                      NetmailCase{"WidestNumbers",
                                  P1,
                                  P20,
                                  "",
                                  "A@t#65535:65535/65535.65535",
                                  "B@t#65534:65534/65534.65534",
                                  {},
                                  NODE_1,
                                  NODE_20,
                                  record(65535, 65535, 65534, 65534, "B", "A"),
                                  "\x01MSGID: 1\r\x01INTL 65534:65534/65534 65535:65535/65535\r\x01"
                                  "FMPT 65535\r\x01TOPT 65534\rHi\r"},
                      // Addresses that do not parse are the packet's, in the record and
                      // in the lines alike.
                      NetmailCase{"PacketAddressesStandIn",
                                  "Sysop@testnet#2:250/1.9",
                                  "testnet#2:250/20.4",
                                  "",
                                  "Alice@nowhere",
                                  "Bob@testnet:250/30",
                                  {},
                                  {2, 250, 1, 9, "testnet"},
                                  {2, 250, 20, 4, "testnet"},
                                  record(250, 1, 250, 20),
                                  "\x01MSGID: 1\r\x01INTL 2:250/20 2:250/1\r\x01"
                                  "FMPT 9\r\x01TOPT 4\rHi\r"},
                      // The message's own lines are written with a blank, where they
                      // stand; the converter writes only the lines it has no own of.
                      NetmailCase{"OwnLinesInUpperCase",
                                  P1,
                                  P20,
                                  "",
                                  "Alice@testnet#2:250/10.3",
                                  "Bob@testnet#2:250/20.7",
                                  {"INTL 1:1/1 2:2/2", "FMPT 9", "FLAGS DIR"},
                                  NODE_1,
                                  NODE_20,
                                  record(250, 10, 250, 20),
                                  "\x01MSGID: 1\r\x01TOPT 7\r\x01INTL 1:1/1 2:2/2\r\x01"
                                  "FMPT 9\r\x01"
                                  "FLAGS:DIR\rHi\r"},
                      NetmailCase{"OwnLinesInLowerCase",
                                  P1,
                                  P20,
                                  "",
                                  "Alice@testnet#2:250/10.3",
                                  "Bob@testnet#2:250/20.7",
                                  {"topt 7", "intl 2:250/20 2:250/10", "fmpt 3"},
                                  NODE_1,
                                  NODE_20,
                                  record(250, 10, 250, 20),
                                  "\x01MSGID: 1\r\x01topt 7\r\x01intl 2:250/20 2:250/10\r\x01"
                                  "fmpt 3\rHi\r"},
                      NetmailCase{"OwnLineWithoutValue",
                                  P1,
                                  P20,
                                  "",
                                  "Alice@testnet#2:250/10",
                                  "Bob@testnet#2:250/20.7",
                                  {"Topt"},
                                  NODE_1,
                                  NODE_20,
                                  record(250, 10, 250, 20),
                                  "\x01MSGID: 1\r\x01INTL 2:250/20 2:250/10\r\x01Topt\rHi\r"},
                      NetmailCase{"SimilarNamesKeepTheColon",
                                  P1,
                                  P20,
                                  "",
                                  "Alice@testnet#2:250/10",
                                  "Bob@testnet#2:250/20",
                                  {"INTLX 1", "FMP 2", "TOPTS 3"},
                                  NODE_1,
                                  NODE_20,
                                  record(250, 10, 250, 20),
                                  "\x01MSGID: 1\r\x01INTL 2:250/20 2:250/10\r\x01INTLX:1\r\x01"
                                  "FMP:2\r\x01TOPTS:3\rHi\r"},
                      // Conference mail gets none of the converter's lines; its own are
                      // written with the blank all the same.
                      NetmailCase{"ConferenceMailGetsNoneOfThem",
                                  P1,
                                  P20,
                                  "TESTAREA",
                                  "Alice@testnet#2:250/10.3",
                                  "Bob@testnet#2:250/20.7",
                                  {"INTL 2:250/20 2:250/10", "fmpt 3"},
                                  NODE_1,
                                  NODE_20,
                                  record(250, 10, 250, 20),
                                  "AREA: TESTAREA\r\x01MSGID: 1\r\x01INTL 2:250/20 2:250/10\r\x01"
                                  "fmpt 3\rHi\r\rSEEN-BY: 250/10 250/1 250/20\r"}),
    table::CaseName());

// --- the type 2+ header -----------------------------------------------------

// From 2:250/10.3 to 1:105/42.7, password SECRET, at 2026-12-20 07:41:05 UTC.
const std::string TYPE2PLUS_HEADER(
    "\x0A\x00\x2A\x00"          // 0: origin node 10, destination node 42
    "\xEA\x07\x0B\x00\x14\x00"  // 4: 2026, month 11 (December), day 20
    "\x07\x00\x29\x00\x05\x00"  // 10: 07:41:05
    "\x00\x00\x02\x00"          // 16: baud 0, packet type 2
    "\xFA\x00\x69\x00"          // 20: origin net 250, destination net 105
    "\x00\x00"                  // 24: product code (low), revision (major)
    "SECRET\x00\x00"            // 26: password
    "\x02\x00\x01\x00"          // 34: zones 2 and 1
    "\x00\x00"                  // 38: auxiliary net
    "\x00\x01"                  // 40: the capability word, byte-swapped
    "\x00\x00"                  // 42: product code (high), revision (minor)
    "\x01\x00"                  // 44: the capability word: type 2+
    "\x02\x00\x01\x00"          // 46: zones again
    "\x03\x00\x07\x00"          // 50: points 3 and 7
    "\x00\x00\x00\x00",         // 54: product data
    58);
const std::string ORIGIN_WITH_POINT = "Sysop@testnet#2:250/10.3";
const std::string DESTINATION_WITH_POINT = "othernet#1:105/42.7";

RunOptions at_time(const std::string& epoch) {
  RunOptions options;
  options.environment = {{"SOURCE_DATE_EPOCH", epoch}};
  return options;
}

TEST_F(Addressing, Type2PlusHeaderOfPoints) {
  const ProgramRun run =
      convert({"--2plus"},
              type3::header(
                  {.from = ORIGIN_WITH_POINT, .to = DESTINATION_WITH_POINT, .password = "SECRET"}),
              at_time("1797752465"));
  EXPECT_BYTES(out_, TYPE2PLUS_HEADER + type2::TEXT_END_AND_MARKER);
  EXPECT_EQ(run.exit_status, 9) << run.output;
  EXPECT_EQ(run.errors, "");
}

TEST_F(Addressing, Type2PlusChangesTheHeaderAlone) {
  const std::string packet =
      type3::header(
          {.from = ORIGIN_WITH_POINT, .to = DESTINATION_WITH_POINT, .password = "SECRET"}) +
      type3::message({.from = "Alice@testnet#2:250/10.3",
                      .to = "Bob@othernet#1:105/42.7",
                      .extensions = {"PRIV"}}) +
      lines("Dave@testnet#2:250/11", "", "Hello", "19900105083000", "AREA", "1", "") + "\rHi\r" +
      '\0';
  const ProgramRun plus = convert({"--2plus"}, packet, at_time("1797752465"));
  const std::string type2plus = out_;
  const ProgramRun plain = convert({}, packet, at_time("1797752465"));
  ASSERT_GE(type2plus.size(), 58u);
  EXPECT_EQ(type2plus.substr(0, 58), TYPE2PLUS_HEADER);
  EXPECT_EQ(out_.substr(0, 58), type2::fsc0045_header({2, 250, 10, 3, "testnet"},
                                                      {1, 105, 42, 7, "othernet"}, "SECRET"));
  EXPECT_BYTES(type2plus.substr(58), out_.substr(58));
  EXPECT_EQ(plus.output, plain.output);
  EXPECT_EQ(plus.exit_status, plain.exit_status);
}

struct TimeCase {
  const char* name;
  std::string epoch;
  std::string date;  // the six words at offset 4
};

class Type2PlusTimes : public Addressing, public ::testing::WithParamInterface<TimeCase> {};

TEST_P(Type2PlusTimes, AreWrittenInUtc) {
  const ProgramRun run = convert({"--2plus"}, type3::header({.from = ORIGIN_WITH_POINT, .to = P20}),
                                 at_time(GetParam().epoch));
  ASSERT_EQ(out_.size(), 61u) << run.output;
  EXPECT_BYTES(out_.substr(4, 12), GetParam().date);
}

INSTANTIATE_TEST_SUITE_P(
    Converter, Type2PlusTimes,
    ::testing::Values(TimeCase{"Epoch", "0",
                               type2::word(1970) + type2::word(0) + type2::word(1) +
                                   type2::word(0) + type2::word(0) + type2::word(0)},
                      TimeCase{"LeapDay", "951825600",
                               type2::word(2000) + type2::word(1) + type2::word(29) +
                                   type2::word(12) + type2::word(0) + type2::word(0)},
                      TimeCase{"Latest", "253402300799",
                               type2::word(9999) + type2::word(11) + type2::word(31) +
                                   type2::word(23) + type2::word(59) + type2::word(59)}),
    table::CaseName());

// The header's six words as a time, -1 when they name none.
std::time_t header_time(const std::string& header) {
  const auto word = [&](std::size_t offset) {
    return static_cast<unsigned char>(header[offset]) |
           static_cast<unsigned char>(header[offset + 1]) << 8;
  };
  std::tm utc{};
  utc.tm_year = word(4) - 1900;
  utc.tm_mon = word(6);
  utc.tm_mday = word(8);
  utc.tm_hour = word(10);
  utc.tm_min = word(12);
  utc.tm_sec = word(14);
  return timegm(&utc);
}

TEST_F(Addressing, Type2PlusTimeIsTheTimeOfWritingWithoutSourceDateEpoch) {
  for (const bool empty : {false, true}) {
    SCOPED_TRACE(empty ? "SOURCE_DATE_EPOCH empty" : "SOURCE_DATE_EPOCH not set");
    RunOptions options;
    if (empty)
      options.environment = {{"SOURCE_DATE_EPOCH", ""}};
    else
      options.removed_environment = {"SOURCE_DATE_EPOCH"};
    const std::time_t before = std::time(nullptr);
    const ProgramRun run =
        convert({"--2plus"}, type3::header({.from = ORIGIN_WITH_POINT, .to = P20}), options);
    const std::time_t after = std::time(nullptr);
    ASSERT_EQ(out_.size(), 61u) << run.output;
    EXPECT_GE(header_time(out_), before);
    EXPECT_LE(header_time(out_), after);
  }
}

class MalformedSourceDateEpoch : public Addressing,
                                 public ::testing::WithParamInterface<const char*> {};

TEST_P(MalformedSourceDateEpoch, StopsType2PlusBeforeAnyFile) {
  dir_.write("out.pkt", "keep");
  const ProgramRun run = convert({"--2plus"}, type3::header({.from = ORIGIN_WITH_POINT, .to = P20}),
                                 at_time(GetParam()));
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.errors,
            std::string("tarvik: SOURCE_DATE_EPOCH: not a count of seconds since 1970: ") +
                GetParam() + "\n");
  EXPECT_EQ(run.exit_status, 255);
  EXPECT_EQ(out_, "keep");
}

TEST_P(MalformedSourceDateEpoch, DoesNotConcernThe22Header) {
  const ProgramRun run =
      convert({}, type3::header({.from = ORIGIN_WITH_POINT, .to = P20}), at_time(GetParam()));
  EXPECT_BYTES(out_, type2::fsc0045_header({2, 250, 10, 3, "testnet"}, NODE_20) +
                         type2::TEXT_END_AND_MARKER);
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(run.exit_status, 9);
}

INSTANTIATE_TEST_SUITE_P(Converter, MalformedSourceDateEpoch,
                         ::testing::Values("abc", "-1", "+5", " 5", "12x", "1.5", "253402300800",
                                           "99999999999999999999999"));

// --- options -----------------------------------------------------------------

struct OptionCase {
  const char* name;
  std::vector<std::string> arguments;  // "OUT" stands for the output file
  std::string input;                   // the input's name among them
  bool type2plus;                      // the header written
  std::string errors = "";             // the whole standard error
  bool posixly_correct = false;        // POSIXLY_CORRECT set
};

class Options : public Addressing, public ::testing::WithParamInterface<OptionCase> {};

// Run in the temporary directory, so that the input can have any name.
TEST_P(Options, StandAnywhereBeforeDoubleDash) {
  const OptionCase& c = GetParam();
  std::vector<std::string> arguments = c.arguments;
  const std::string packet = type3::header(
      {.from = ORIGIN_WITH_POINT, .to = DESTINATION_WITH_POINT, .password = "SECRET"});
  for (std::string& argument : arguments)
    if (argument == "OUT") argument = "out.pkt";
  RunOptions options = at_time("1797752465");
  options.directory = dir_.path();
  if (c.posixly_correct)
    options.environment.emplace_back("POSIXLY_CORRECT", "1");
  else
    options.removed_environment = {"POSIXLY_CORRECT"};
  // "-" as the input is standard input.
  if (c.input == "-")
    options.standard_input = packet;
  else
    dir_.write(c.input, packet);
  const ProgramRun run = run_program(TARVIK, arguments, options);
  const std::string header = c.type2plus
                                 ? TYPE2PLUS_HEADER
                                 : type2::fsc0045_header({2, 250, 10, 3, "testnet"},
                                                         {1, 105, 42, 7, "othernet"}, "SECRET");
  EXPECT_BYTES(read_file(output_path()), header + type2::TEXT_END_AND_MARKER);
  EXPECT_EQ(run.output, tarvik_banner(c.input, "out.pkt") + tarvik_count_line(0));
  EXPECT_EQ(run.errors, c.errors);
  EXPECT_EQ(run.exit_status, 9);
}

INSTANTIATE_TEST_SUITE_P(
    Converter, Options,
    ::testing::Values(
        OptionCase{"Type2Plus", {"--2plus", "in.3kt", "OUT", ADDRESS}, "in.3kt", true},
        OptionCase{"GivenTwice", {"--2plus", "--2plus", "in.3kt", "OUT", ADDRESS}, "in.3kt", true},
        OptionCase{"EndOfOptions", {"--2plus", "--", "in.3kt", "OUT", ADDRESS}, "in.3kt", true},
        OptionCase{"InputLikeAnOption", {"--", "-x", "OUT", ADDRESS}, "-x", false},
        OptionCase{
            "InputLikeTheOption", {"--2plus", "--", "--2plus", "OUT", ADDRESS}, "--2plus", true},
        OptionCase{"DashAloneIsAnArgument", {"-", "OUT", ADDRESS}, "-", false},
        // Options stand anywhere before "--", GNU style, also where
        // POSIXLY_CORRECT asks programs to end them at the first argument.
        OptionCase{
            "OptionAfterTheArguments", {"in.3kt", "OUT", ADDRESS, "--2plus"}, "in.3kt", true},
        OptionCase{
            "OptionAmongTheArguments", {"in.3kt", "--2plus", "OUT", ADDRESS}, "in.3kt", true},
        OptionCase{"OptionsAfterTheArgumentsUnderPosixlyCorrect",
                   {"in.3kt", "OUT", ADDRESS, "-q", "--2plus"},
                   "in.3kt",
                   true,
                   "",
                   true},
        OptionCase{"StandardInputAndOptionAfterIt", {"-", "--2plus", "OUT", ADDRESS}, "-", true},
        // A fourth argument is ignored, and named on standard error; behind
        // "--", one that looks like an option is an argument.
        OptionCase{"FourthArgument",
                   {"in.3kt", "OUT", ADDRESS, "extra"},
                   "in.3kt",
                   false,
                   "tarvik: extra: extra argument ignored\n"},
        OptionCase{"OptionAfterDoubleDashIsAFourthArgument",
                   {"in.3kt", "OUT", "--", ADDRESS, "--2plus", "-"},
                   "in.3kt",
                   false,
                   "tarvik: --2plus: extra argument ignored\ntarvik: -: extra argument ignored\n"},
        // -q leaves that warning out, as it leaves out the others.
        OptionCase{
            "FourthArgumentQuiet", {"in.3kt", "OUT", ADDRESS, "extra", "-q"}, "in.3kt", false}),
    table::CaseName());

struct OptionFailureCase {
  const char* name;
  std::vector<std::string> arguments;  // "IN" and "OUT" stand for the files
  std::string expected_errors;
};

class OptionFailures : public Addressing,
                       public ::testing::WithParamInterface<OptionFailureCase> {};

TEST_P(OptionFailures, ShowTheUsageAndTouchNoFile) {
  const std::string input =
      dir_.write("in.3kt", type3::header({.from = ORIGIN_WITH_POINT, .to = P20}));
  dir_.write("out.pkt", "keep");
  const ProgramRun run =
      run_program(TARVIK, with_files(GetParam().arguments, input, output_path()));
  EXPECT_EQ(run.output, TARVIK_USAGE);
  EXPECT_EQ(run.errors, GetParam().expected_errors);
  EXPECT_EQ(run.exit_status, 255);
  EXPECT_EQ(read_file(output_path()), "keep");
}

INSTANTIATE_TEST_SUITE_P(
    Converter, OptionFailures,
    ::testing::Values(
        OptionFailureCase{
            "UnknownOption", {"-x", "IN", "OUT", ADDRESS}, "tarvik: -x: unknown option\n"},
        OptionFailureCase{"OptionInAnotherCase",
                          {"--2PLUS", "IN", "OUT", ADDRESS},
                          "tarvik: --2PLUS: unknown option\n"},
        OptionFailureCase{"UnknownAfterTheArguments",
                          {"IN", "OUT", ADDRESS, "-x"},
                          "tarvik: -x: unknown option\n"},
        OptionFailureCase{
            "UnknownInABundle", {"-qx", "IN", "OUT", ADDRESS}, "tarvik: -qx: unknown option\n"},
        OptionFailureCase{
            "AbbreviatedOption", {"--2p", "IN", "OUT", ADDRESS}, "tarvik: --2p: unknown option\n"},
        OptionFailureCase{"OptionWithAValue",
                          {"--2plus=yes", "IN", "OUT", ADDRESS},
                          "tarvik: --2plus=yes: unknown option\n"},
        OptionFailureCase{"UnknownAfterAKnownOne",
                          {"--2plus", "-2plus", "IN", "OUT", ADDRESS},
                          "tarvik: -2plus: unknown option\n"},
        OptionFailureCase{"OptionAndTwoArguments",
                          {"--2plus", "IN", "OUT"},
                          "tarvik: three arguments needed; see --help\n"},
        OptionFailureCase{"EndOfOptionsAndTwoArguments",
                          {"--", "IN", "OUT"},
                          "tarvik: three arguments needed; see --help\n"},
        OptionFailureCase{"TwoArgumentsAndAnOption",
                          {"IN", "OUT", "--2plus"},
                          "tarvik: three arguments needed; see --help\n"}),
    table::CaseName());

}  // namespace
