// Header lines longer than the 255 characters a line may hold, in every
// place of both headers: the message is damaged and skipped, with a warning
// that names the line and its length; the packet header is refused. A line
// of 255 characters is read whole. The same for both programs, which share
// the reader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "packet_files.h"
#include "run_program.h"
#include "tarvik_output.h"
#include "test_cases.h"
#include "type3_bytes.h"

namespace {

using table::PrintTo;

const std::string ADDRESS = "testnet#2:250/20";

// A line's places: in the packet header or the first message's header, a
// fixed line by its name or the first additional line.
enum class Header { packet, message };

struct Place {
  const char* name;  // as the warning names it
  Header header;
};

constexpr Place PLACES[] = {
    {"From", Header::packet},     {"To", Header::packet},          {"Creator", Header::packet},
    {"Password", Header::packet}, {"Area", Header::packet},        {"additional", Header::packet},
    {"From", Header::message},    {"To", Header::message},         {"Subject", Header::message},
    {"Date", Header::message},    {"Area", Header::message},       {"ID", Header::message},
    {"Ref", Header::message},     {"additional", Header::message},
};

// `length` characters for the place: an additional line as a name and a
// value, a Date a date, a packet's From and To a name and an address, so
// that only the length is odd.
std::string line_of(const Place& place, std::size_t length) {
  const std::string name = place.name;
  if (place.header == Header::packet && (name == "From" || name == "To"))
    return std::string(length - 17, 'n') + "@testnet#2:250/10";
  std::string line = name == "additional" ? "NAME " : name == "Date" ? "19900105083000 " : "";
  line.resize(length, name == "Date" ? ' ' : 'x');
  return line;
}

// The packet header and two messages, the line in the given place.
std::string packet_with(const Place& place, const std::string& line) {
  type3::Header header{.area = "ECHO"};
  type3::Message first{.to = "", .id = "1", .text = "First.\r"};
  if (place.header == Header::packet) {
    const std::string name = place.name;
    if (name == "From") header.from = line;
    if (name == "To") header.to = line;
    if (name == "Creator") header.creator = line;
    if (name == "Password") header.password = line;
    if (name == "Area") header.area = line;
    if (name == "additional") header.extensions = {line, "OTHER 1"};
  } else {
    const std::string name = place.name;
    if (name == "From") first.from = line;
    if (name == "To") first.to = line;
    if (name == "Subject") first.subject = line;
    if (name == "Date") first.date = line;
    if (name == "Area") first.area = line;
    if (name == "ID") first.id = line;
    if (name == "Ref") first.ref = line;
    if (name == "additional") first.extensions = {line, "OTHER 1"};
  }
  return type3::header(header) + type3::message(first) +
         type3::message({.to = "", .id = "2", .text = "Second.\r"});
}

struct LongLine {
  std::string name;
  Place place;
  std::size_t length;
};

class LongHeaderLines : public ::testing::TestWithParam<LongLine> {};

TEST_P(LongHeaderLines, DamageTheirHeaderBeyond255Characters) {
  const LongLine& c = GetParam();
  TempDir dir;
  const std::string packet = packet_with(c.place, line_of(c.place, c.length));
  dir.write("p.3kt", packet);
  const std::string first_message_at = std::to_string(type3::header({.area = "ECHO"}).size());
  const std::string line_named = std::string(c.place.name) == "additional"
                                     ? "additional line 1"
                                     : std::string(c.place.name) + " line";
  const std::string reason =
      "its " + line_named + " is longer than 255 characters: " + std::to_string(c.length) + "\n";
  const ProgramRun lumeno = run_program(LUMENO_PATH, {"p.3kt"}, {.directory = dir.path()});
  const ProgramRun tarvik =
      run_program(TARVIK_PATH, {"p.3kt", "out.pkt", ADDRESS}, {.directory = dir.path()});
  if (c.length <= 255) {
    EXPECT_EQ(lumeno.exit_status, 9);
    EXPECT_EQ(lumeno.errors, "");
    EXPECT_TRUE(lumeno.output.ends_with("\n\n\n ** \"Processed\" 2 msgs\n"));
    EXPECT_EQ(tarvik.exit_status, 9);
    EXPECT_TRUE(tarvik.output.ends_with(tarvik_count_line(2)));
    EXPECT_EQ(tarvik.errors.find("longer than"), std::string::npos) << tarvik.errors;
    return;
  }
  if (c.place.header == Header::packet) {
    EXPECT_EQ(lumeno.exit_status, 4);
    EXPECT_EQ(lumeno.errors, "lumeno: p.3kt: bad packet header: " + reason);
    EXPECT_EQ(tarvik.exit_status, 4);
    EXPECT_EQ(tarvik.errors, "tarvik: p.3kt: bad packet header: " + reason);
    EXPECT_TRUE(tarvik.output.ends_with(tarvik_count_line(0) + error_report("Bad pkt header", "0")))
        << tarvik.output;
    return;
  }
  // The first message is skipped whole; the second one is read.
  const std::string warning =
      ": p.3kt: message 1 at byte " + first_message_at + ": damaged header skipped: " + reason;
  EXPECT_EQ(lumeno.exit_status, 9);
  EXPECT_EQ(lumeno.errors, "lumeno" + warning);
  EXPECT_TRUE(lumeno.output.ends_with("\n\n\n ** \"Processed\" 1 msgs\n"));
  EXPECT_NE(lumeno.output.find("Second."), std::string::npos);
  EXPECT_EQ(lumeno.output.find("First."), std::string::npos);
  EXPECT_EQ(tarvik.exit_status, 9);
  EXPECT_EQ(tarvik.errors, "tarvik" + warning);
  EXPECT_TRUE(tarvik.output.ends_with(tarvik_count_line(1)));
}

std::vector<LongLine> long_lines() {
  std::vector<LongLine> cases;
  for (const Place& place : PLACES)
    for (const std::size_t length : {255u, 256u, 257u, 300u})
      cases.push_back({std::string(place.header == Header::packet ? "Packet" : "Message") +
                           place.name + "Of" + std::to_string(length),
                       place, length});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(BothHeaders, LongHeaderLines, ::testing::ValuesIn(long_lines()),
                         table::CaseName());

}  // namespace
