// What tarvik writes otherwise than the packet says, and says so on
// standard error: dates that carry, have no digits or lie where readers of
// the two-digit year differ; address numbers outside 0 to 65535; domains
// cut to 8 characters. And the forms of the command line's address. Each
// warning is left out with -q, and the bytes written stay the same.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "packet_files.h"
#include "run_program.h"
#include "test_cases.h"
#include "type2_bytes.h"
#include "type3_bytes.h"

namespace {

using table::PrintTo;

const std::string TARVIK = TARVIK_PATH;
const std::string ADDRESS = "testnet#2:250/20";
constexpr std::size_t HEADER_SIZE = 58;      // the packet header of either layout
constexpr std::size_t RECORD_DATE = 14;      // the date's offset in a packed message
constexpr std::size_t RECORD_ORIG_NODE = 2;  // and its nodes'
constexpr std::size_t RECORD_DEST_NODE = 4;

std::uint16_t word_at(const std::string& bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes.at(offset)) |
                                    static_cast<unsigned char>(bytes.at(offset + 1)) << 8);
}

class ConverterWarnings : public ::testing::Test {
 protected:
  // Converts `packet` with and without -q: standard error of the run
  // without, checked to be empty with it, and the packet, checked to be the
  // same bytes in both runs.
  struct Converted {
    std::string errors;
    std::string packet;
  };
  Converted convert(const std::string& packet, const std::string& address = ADDRESS,
                    const std::vector<std::string>& options = {}) {
    dir_.write("in.3kt", packet);
    Converted converted;
    for (const bool quiet : {false, true}) {
      std::vector<std::string> arguments = options;
      if (quiet) arguments.push_back("-q");
      arguments.insert(arguments.end(), {"in.3kt", "out.pkt", address});
      const ProgramRun run = run_program(TARVIK, arguments, {.directory = dir_.path()});
      EXPECT_EQ(run.exit_status, 9) << run.errors;
      const std::string written = read_file(dir_.path() + "/out.pkt");
      if (quiet) {
        EXPECT_EQ(run.errors, "");
        EXPECT_EQ(written, converted.packet);
      } else {
        converted = {run.errors, written};
      }
    }
    return converted;
  }

  TempDir dir_;
};

const std::string HEADER = type3::header({.from = "Sysop@testnet#2:250/10", .to = ADDRESS});
// A packet header without a To line, which takes the command line's
// address; it must name an area then.
const std::string HEADER_WITHOUT_TO =
    type3::header({.from = "Sysop@testnet#2:250/10", .to = "", .area = "TESTAREA"});

std::string at_message_1(const std::string& warning) {
  return "tarvik: in.3kt: message 1 at byte " + std::to_string(HEADER.size()) + ": " + warning +
         "\n";
}

// --- dates ------------------------------------------------------------------

struct DateCase {
  const char* name;
  std::string date;                   // as the type 3 packet has it
  std::string written;                // the 19 characters of the weekday form in the record
  std::vector<std::string> warnings;  // about message 1
};

const std::string TWO_DIGIT_READERS =
    ", which readers of the two-digit year take differently outside 1980 to 2037";

const DateCase DATE_CASES[] = {
    {"Year1969",
     "19690105083000",
     "Sun  5 Jan 69 08:30",
     {"its date's year 1969 is written as 69" + TWO_DIGIT_READERS}},
    {"Year1979",
     "19791231235900",
     "Mon 31 Dec 79 23:59",
     {"its date's year 1979 is written as 79" + TWO_DIGIT_READERS}},
    {"Year1980", "19800101000000", "Tue  1 Jan 80 00:00", {}},
    {"Year2037", "20371231235959", "Thu 31 Dec 37 23:59", {}},
    {"Year2038",
     "20380101000000",
     "Fri  1 Jan 38 00:00",
     {"its date's year 2038 is written as 38" + TWO_DIGIT_READERS}},
    {"Year2068",
     "20681231120000",
     "Mon 31 Dec 68 12:00",
     {"its date's year 2068 is written as 68" + TWO_DIGIT_READERS}},
    {"Year2069",
     "20690101120000",
     "Tue  1 Jan 69 12:00",
     {"its date's year 2069 cannot be written in two digits: it is written as 69, which reads "
      "as 1969"}},
    {"Year2099",
     "20990615120000",
     "Mon 15 Jun 99 12:00",
     {"its date's year 2099 cannot be written in two digits: it is written as 99, which reads "
      "as 1999"}},
    {"Year1850",
     "18500615120000",
     "Sat 15 Jun 50 12:00",
     {"its date's year 1850 cannot be written in two digits: it is written as 50, which reads "
      "as 2050"}},
    {"Month13",
     "19901305083000",
     "Sat  5 Jan 91 08:30",
     {"its date has a field outside its range, carried into the next: it is written as "
      "\"Sat  5 Jan 91 08:30\""}},
    {"Day32",
     "19900132083000",
     "Thu  1 Feb 90 08:30",
     {"its date has a field outside its range, carried into the next: it is written as "
      "\"Thu  1 Feb 90 08:30\""}},
    {"Hour24",
     "19900105240000",
     "Sat  6 Jan 90 00:00",
     {"its date has a field outside its range, carried into the next: it is written as "
      "\"Sat  6 Jan 90 00:00\""}},
    {"Second75",
     "19900105083075",
     "Fri  5 Jan 90 08:31",
     {"its date has a field outside its range, carried into the next: it is written as "
      "\"Fri  5 Jan 90 08:31\""}},
    // A short text gives 0 for the fields it lacks: within range where they
    // are the time's, a borrow where they are the month and the day.
    {"ShortWithinRange", "199001050830", "Fri  5 Jan 90 08:30", {}},
    {"ShortBorrowing",
     "1990",
     "Thu 30 Nov 89 00:00",
     {"its date has a field outside its range, carried into the next: it is written as "
      "\"Thu 30 Nov 89 00:00\""}},
    // A carry out of 2037 gives a year that readers differ on as well.
    {"CarryIntoOtherYear",
     "20371231235960",
     "Fri  1 Jan 38 00:00",
     {"its date has a field outside its range, carried into the next: it is written as "
      "\"Fri  1 Jan 38 00:00\"",
      "its date's year 2038 is written as 38" + TWO_DIGIT_READERS}},
    {"NoDigits",
     "no date",
     std::string(19, ' '),
     {"its date has no digits: it is written as 19 blanks"}},
    {"YearTenThousand",
     "99991231235960",
     std::string(19, ' '),
     {"its date lies outside the years 1 to 9999: it is written as 19 blanks"}},
};

class DateWarnings : public ConverterWarnings, public ::testing::WithParamInterface<DateCase> {};

TEST_P(DateWarnings, NameTheDateAsWritten) {
  const DateCase& c = GetParam();
  const Converted converted = convert(HEADER + type3::message({.date = c.date}));
  std::string expected;
  for (const std::string& warning : c.warnings) expected += at_message_1(warning);
  EXPECT_EQ(converted.errors, expected);
  EXPECT_EQ(converted.packet.substr(HEADER_SIZE + RECORD_DATE, 20), c.written + '\0');
}

INSTANTIATE_TEST_SUITE_P(Converter, DateWarnings, ::testing::ValuesIn(DATE_CASES),
                         table::CaseName());

// --- address numbers ----------------------------------------------------------

enum class Place { COMMAND_LINE, PACKET_FROM, PACKET_TO, MESSAGE_FROM, MESSAGE_TO };

struct NumberCase {
  const char* name;
  Place place;
  std::string node;  // the node number as written
  std::uint16_t stored;
  bool warns;
};

std::string case_name(const NumberCase& c) { return c.name; }

const NumberCase NUMBER_CASES[] = {
    {"CommandLine65535", Place::COMMAND_LINE, "65535", 65535, false},
    {"CommandLine65536", Place::COMMAND_LINE, "65536", 0, true},
    {"CommandLine99999", Place::COMMAND_LINE, "99999", 34463, true},
    {"CommandLineMinus1", Place::COMMAND_LINE, "-1", 65535, true},
    {"PacketFrom65535", Place::PACKET_FROM, "65535", 65535, false},
    {"PacketFrom65536", Place::PACKET_FROM, "65536", 0, true},
    {"PacketFrom99999", Place::PACKET_FROM, "99999", 34463, true},
    {"PacketFromMinus1", Place::PACKET_FROM, "-1", 65535, true},
    {"PacketTo65535", Place::PACKET_TO, "65535", 65535, false},
    {"PacketTo65536", Place::PACKET_TO, "65536", 0, true},
    {"PacketTo99999", Place::PACKET_TO, "99999", 34463, true},
    {"PacketToMinus1", Place::PACKET_TO, "-1", 65535, true},
    {"MessageFrom65535", Place::MESSAGE_FROM, "65535", 65535, false},
    {"MessageFrom65536", Place::MESSAGE_FROM, "65536", 0, true},
    {"MessageFrom99999", Place::MESSAGE_FROM, "99999", 34463, true},
    {"MessageFromMinus1", Place::MESSAGE_FROM, "-1", 65535, true},
    {"MessageTo65535", Place::MESSAGE_TO, "65535", 65535, false},
    {"MessageTo65536", Place::MESSAGE_TO, "65536", 0, true},
    {"MessageTo99999", Place::MESSAGE_TO, "99999", 34463, true},
    {"MessageToMinus1", Place::MESSAGE_TO, "-1", 65535, true},
    // Leading zeros do not make a number large, nor blanks in front of it.
    {"LeadingZeros", Place::MESSAGE_FROM, "0000065535", 65535, false},
    {"BlankInFront", Place::PACKET_FROM, " 99999", 34463, true},
    {"BeyondTwoTo32", Place::MESSAGE_TO, "4294967297", 1, true},
    {"MinusZero", Place::MESSAGE_TO, "-0", 0, false},
};

class NumberWarnings : public ConverterWarnings,
                       public ::testing::WithParamInterface<NumberCase> {};

TEST_P(NumberWarnings, NameTheNumberAsWrittenAndStored) {
  const NumberCase& c = GetParam();
  const std::string with_node = "testnet#2:250/" + c.node;
  const bool on_command_line = c.place == Place::COMMAND_LINE;
  const std::string packet_from = "Sysop@testnet#2:250/10";
  const std::string header =
      type3::header({.from = c.place == Place::PACKET_FROM ? "Sysop@" + with_node : packet_from,
                     .to = on_command_line               ? ""
                           : c.place == Place::PACKET_TO ? with_node
                                                         : ADDRESS,
                     .area = on_command_line ? "TESTAREA" : ""});
  const std::string message = type3::message(
      {.from = c.place == Place::MESSAGE_FROM ? "Alice@" + with_node : "Alice@testnet#2:250/10",
       .to = c.place == Place::MESSAGE_TO ? "Bob@" + with_node : "Bob@testnet#2:250/20"});
  const Converted converted = convert(header + message, on_command_line ? with_node : ADDRESS);

  const std::string written = c.node.substr(c.node.find_first_not_of(' '));
  const std::string stored = std::to_string(c.stored);
  std::string expected;
  std::size_t offset = 0;
  switch (c.place) {
    case Place::COMMAND_LINE:
      expected = "tarvik: " + with_node + ": the node number " + written + " is stored as " +
                 stored + "\n";
      offset = 2;
      break;
    case Place::PACKET_FROM:
      expected = "tarvik: in.3kt: the node number " + written +
                 " of the packet's From address is stored as " + stored + "\n";
      offset = 0;
      break;
    case Place::PACKET_TO:
      expected = "tarvik: in.3kt: the node number " + written +
                 " of the packet's To address is stored as " + stored + "\n";
      offset = 2;
      break;
    case Place::MESSAGE_FROM:
      expected = "tarvik: in.3kt: message 1 at byte " + std::to_string(header.size()) +
                 ": the node number " + written + " of its From address is stored as " + stored +
                 "\n";
      offset = HEADER_SIZE + RECORD_ORIG_NODE;
      break;
    case Place::MESSAGE_TO:
      expected = "tarvik: in.3kt: message 1 at byte " + std::to_string(header.size()) +
                 ": the node number " + written + " of its To address is stored as " + stored +
                 "\n";
      offset = HEADER_SIZE + RECORD_DEST_NODE;
      break;
  }
  EXPECT_EQ(converted.errors, c.warns ? expected : "");
  EXPECT_EQ(word_at(converted.packet, offset), c.stored);
}

INSTANTIATE_TEST_SUITE_P(Converter, NumberWarnings, ::testing::ValuesIn(NUMBER_CASES),
                         table::CaseName());

// Every number of an address is named, in the order of the text, and a
// message's address warns in each message that has it, though the parse of
// the second is taken from the first's (an address part of 8 to 24
// characters is kept), as it does where every parse is made anew (a longer
// one).
TEST_F(ConverterWarnings, EveryNumberOfEveryMessageIsNamed) {
  for (const std::string domain : {"t", "testnetwork"}) {
    SCOPED_TRACE(domain);
    const std::string message =
        type3::message({.from = "Alice@" + domain + "#70000:-2/65536.99999"});
    std::string packet = HEADER;
    packet += message;
    packet += message;
    const Converted converted = convert(packet);
    std::string expected;
    for (const std::size_t index : {std::size_t{0}, std::size_t{1}}) {
      std::string at = "tarvik: in.3kt: message ";
      at += std::to_string(index + 1);
      at += " at byte ";
      at += std::to_string(HEADER.size() + index * message.size());
      at += ": ";
      for (const char* warning :
           {"the zone number 70000 of its From address is stored as 4464\n",
            "the net number -2 of its From address is stored as 65534\n",
            "the node number 65536 of its From address is stored as 0\n",
            "the point number 99999 of its From address is stored as 34463\n"}) {
        expected += at;
        expected += warning;
      }
    }
    EXPECT_EQ(converted.errors, expected);
  }
}

// --- domains ------------------------------------------------------------------

struct DomainCase {
  const char* name;
  Place place;  // the command line's address, or the packet header's From or To
  std::string domain;
  std::vector<std::string> options;
  std::string warning;  // empty for none
};

std::string case_name(const DomainCase& c) { return c.name; }

const DomainCase DOMAIN_CASES[] = {
    {"PacketFrom8", Place::PACKET_FROM, "testnet8", {}, ""},
    {"PacketFrom9",
     Place::PACKET_FROM,
     "testnet99",
     {},
     "tarvik: in.3kt: the domain of the packet's From address is cut to 8 characters\n"},
    {"PacketTo8", Place::PACKET_TO, "testnet8", {}, ""},
    {"PacketTo9",
     Place::PACKET_TO,
     "testnet99",
     {},
     "tarvik: in.3kt: the domain of the packet's To address is cut to 8 characters\n"},
    {"CommandLine8", Place::COMMAND_LINE, "testnet8", {}, ""},
    {"CommandLine9",
     Place::COMMAND_LINE,
     "testnet99",
     {},
     "tarvik: testnet99#2:250/20: its domain is cut to 8 characters\n"},
    // A dotted domain keeps its first label, which is what is measured.
    {"DottedWithShortLabel", Place::PACKET_FROM, "fidonet.org", {}, ""},
    {"DottedWithLongLabel",
     Place::PACKET_FROM,
     "fidonetwork.org",
     {},
     "tarvik: in.3kt: the domain of the packet's From address is cut to 8 characters\n"},
    // The type 2+ header holds no domain: nothing of it is cut.
    {"TwoPlusHeader", Place::PACKET_FROM, "testnet99", {"--2plus"}, ""},
};

class DomainWarnings : public ConverterWarnings,
                       public ::testing::WithParamInterface<DomainCase> {};

TEST_P(DomainWarnings, NameTheCutDomain) {
  const DomainCase& c = GetParam();
  const std::string address = c.domain + "#2:250/20";
  const std::string header =
      type3::header({.from = c.place == Place::PACKET_FROM ? "Sysop@" + c.domain + "#2:250/10"
                                                           : "Sysop@testnet#2:250/10",
                     .to = c.place == Place::COMMAND_LINE ? ""
                           : c.place == Place::PACKET_TO  ? address
                                                          : ADDRESS,
                     .area = c.place == Place::COMMAND_LINE ? "TESTAREA" : ""});
  const Converted converted = convert(
      header + type3::message({}), c.place == Place::COMMAND_LINE ? address : ADDRESS, c.options);
  EXPECT_EQ(converted.errors, c.warning);
  if (c.options.empty()) {
    const std::string kept = c.domain.substr(0, c.domain.find('.'));
    const type2::End testnet_10{2, 250, 10, 0, "testnet"};
    const type2::End testnet_20{2, 250, 20, 0, "testnet"};
    const type2::End origin =
        c.place == Place::PACKET_FROM ? type2::End{2, 250, 10, 0, kept} : testnet_10;
    const type2::End destination =
        c.place == Place::PACKET_FROM ? testnet_20 : type2::End{2, 250, 20, 0, kept};
    EXPECT_EQ(hex_dump(converted.packet.substr(0, HEADER_SIZE)),
              hex_dump(type2::fsc0045_header(origin, destination)));
  }
}

INSTANTIATE_TEST_SUITE_P(Converter, DomainWarnings, ::testing::ValuesIn(DOMAIN_CASES),
                         table::CaseName());

// --- the command line's address -------------------------------------------------

struct AddressFormCase {
  const char* name;
  std::string address;
  type2::End destination;  // as the 2.2 header holds it
};

std::string case_name(const AddressFormCase& c) { return c.name; }

const AddressFormCase ADDRESS_FORM_CASES[] = {
    {"PacketForm", "testnet#2:250/20", {2, 250, 20, 0, "testnet"}},
    {"PacketFormWithPoint", "fidonet#2:250/20.5", {2, 250, 20, 5, "fidonet"}},
    {"NodeAlone", "2:250/20", {2, 250, 20, 0, ""}},
    {"PointAlone", "2:250/20.5", {2, 250, 20, 5, ""}},
    {"PointAndDomain", "2:250/20.5@fidonet", {2, 250, 20, 5, "fidonet"}},
    {"NodeAndDomain", "2:250/20@fidonet", {2, 250, 20, 0, "fidonet"}},
    {"DottedDomain", "2:250/20@fidonet.org", {2, 250, 20, 0, "fidonet"}},
    {"LargeNumbers", "65535:65535/65535.65535", {65535, 65535, 65535, 65535, ""}},
    // A user name in front is left out, as in the packets' form.
    {"UserNameInFront", "Sysop@2:250/20.5@fidonet", {2, 250, 20, 5, "fidonet"}},
};

class AddressForms : public ConverterWarnings,
                     public ::testing::WithParamInterface<AddressFormCase> {};

TEST_P(AddressForms, GiveTheHeadersDestination) {
  const AddressFormCase& c = GetParam();
  const Converted converted = convert(HEADER_WITHOUT_TO + type3::message({}), c.address);
  EXPECT_EQ(converted.errors, "");
  EXPECT_EQ(hex_dump(converted.packet.substr(0, HEADER_SIZE)),
            hex_dump(type2::fsc0045_header({2, 250, 10, 0, "testnet"}, c.destination)));
}

INSTANTIATE_TEST_SUITE_P(Converter, AddressForms, ::testing::ValuesIn(ADDRESS_FORM_CASES),
                         table::CaseName());

// Texts that are neither form: refused as the address of the command line.
TEST(ConverterAddressForms, RefuseTextsOfNeitherForm) {
  TempDir dir;
  for (const std::string address :
       {"2:250", "2:250/", "0:250/20", "2:0/20", "2:250/20.", "2:250/20@", "2:250/20@.org",
        "2:250/20.5@a#b", "2:250/20 ", " 2:250/20", "2:250/-1", "+2:250/20", "2:250/20@a b",
        "Sysop@2:250", "Sysop@2:250/20@"}) {
    SCOPED_TRACE(address);
    const ProgramRun run =
        run_program(TARVIK, {"in.3kt", "out.pkt", address}, {.directory = dir.path()});
    EXPECT_EQ(run.exit_status, 255);
    EXPECT_EQ(run.output, "\nError in <to_address> \"" + address + "\"\n");
    EXPECT_EQ(run.errors, "tarvik: " + address +
                              ": not an address of the form Domain#Zone:Net/Node.Point or "
                              "Zone:Net/Node.Point@Domain\n");
  }
}

// A number of the sysops' form outside 0 to 65535 is named as in the
// packets' form, and a domain cut as well.
TEST_F(ConverterWarnings, TheSysopsFormNamesItsWrappedNumbersAndCutDomain) {
  const std::string address = "2:99999/20.65536@testnet99";
  const Converted converted = convert(HEADER_WITHOUT_TO + type3::message({}), address);
  EXPECT_EQ(converted.errors, "tarvik: " + address +
                                  ": the net number 99999 is stored as 34463\n"
                                  "tarvik: " +
                                  address +
                                  ": the point number 65536 is stored as 0\n"
                                  "tarvik: " +
                                  address + ": its domain is cut to 8 characters\n");
  EXPECT_EQ(
      hex_dump(converted.packet.substr(0, HEADER_SIZE)),
      hex_dump(type2::fsc0045_header({2, 250, 10, 0, "testnet"}, {2, 34463, 20, 0, "testnet9"})));
}

// The command line's address is written only where the packet header has
// no To line: where it has one, nothing is said about the other.
TEST_F(ConverterWarnings, AnAddressNotWrittenIsNotNamed) {
  const Converted converted = convert(HEADER + type3::message({}), "testnetwork#2:250/99999");
  EXPECT_EQ(converted.errors, "");
}

}  // namespace
