// A message's sender and addressee, each a name and an address, are the
// same in every form that lumeno writes: one table of names in every
// format (type 3, type 2 netmail, type 2 conference mail), each listed, in
// the summary and in the JSON lines. And the record's own nodes and the
// date as written stand in the JSON lines beside them.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "packet_files.h"
#include "run_program.h"
#include "type2_bytes.h"
#include "type3_bytes.h"

namespace {

using Json = nlohmann::json;

const std::string LUMENO = LUMENO_PATH;

enum class Format { type3, type2_netmail, type2_conference };

// What the name of one text is in one format, and its address.
struct Party {
  std::optional<std::string> name;  // none: the packet has no such text
  std::optional<std::string> address;
};

Json address_json(const std::string& text) {
  // Every address of the table is testnet#2:250/NN.
  const int node = std::stoi(text.substr(text.find('/') + 1));
  return Json{{"zone", 2}, {"net", 250}, {"node", node}, {"point", 0}, {"domain", "testnet"}};
}

// A packet of one message whose addressee's text is `name`, and in a type 2
// packet its sender's too (a type 3 From line is never empty).
std::string packet_of(Format format, const std::string& name) {
  if (format == Format::type3)
    return type3::header({.area = "ECHO"}) + type3::message({.to = name, .area = "ECHO"});
  const std::string text = format == Format::type2_conference ? "AREA:ECHO\rHi\r" : "Hi\r";
  return type2::fsc0045_header({2, 250, 10, 0, "testnet"}, {2, 250, 20, 0, "testnet"}) +
         type2::packed({250, 10, 250, 20, "05 Jan 90  08:30:00", name, name, "Hello", text}) +
         type2::END_MARKER;
}

// The sender: of a type 3 packet its From text's name and address; of a
// type 2 record the name as it stands and the origin.
Party sender(Format format, const std::string& name) {
  if (format == Format::type3) return {"Alice", "testnet#2:250/10"};
  return {name, "testnet#2:250/10"};
}

// The addressee: of a type 3 To text the part up to its first "@", no
// address behind it; of a type 2 record the name as it stands, with
// netmail's destination, and none for conference mail.
Party addressee(Format format, const std::string& name) {
  if (format == Format::type3) {
    if (name.empty()) return {std::nullopt, std::nullopt};
    return {name.substr(0, name.find('@')), std::nullopt};
  }
  if (format == Format::type2_netmail) return {name, "testnet#2:250/20"};
  return {name, std::nullopt};
}

struct Output {
  std::string listing;
  std::string summary;
  std::string json;
};

Output run_all_forms(const std::string& packet) {
  TempDir dir;
  dir.write("p", packet);
  RunOptions options;
  options.directory = dir.path();
  return {run_program(LUMENO, {"-q", "p"}, options).output,
          run_program(LUMENO, {"-q", "-s", "p"}, options).output,
          run_program(LUMENO, {"-q", "--json", "p"}, options).output};
}

// The object of the one message among the JSON lines.
Json message_object(const std::string& json) {
  std::istringstream lines(json);
  for (std::string line; std::getline(lines, line);) {
    Json object = Json::parse(line, nullptr, false);
    if (object.is_object() && object.value("record", "") == "message") return object;
  }
  return nullptr;
}

// The line of the message's header in the listing that begins with `label`.
std::string listing_line(const std::string& listing, const std::string& label) {
  const std::size_t at = listing.find("\n" + label, listing.find(" ** Message #1:"));
  if (at == std::string::npos) return "(none)";
  return listing.substr(at + 1, listing.find('\n', at + 1) - at - 1);
}

// The summary's column at `start`, `width` bytes, its blanks dropped.
std::string column(const std::string& summary, std::size_t start, std::size_t width) {
  std::string text = summary.substr(start, width);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

Json name_json(const Party& party) { return party.name ? Json(*party.name) : Json(nullptr); }
Json address_of(const Party& party) {
  return party.address ? address_json(*party.address) : Json(nullptr);
}

class Parties : public ::testing::TestWithParam<std::tuple<Format, std::string>> {};

TEST_P(Parties, AreTheSameInEveryForm) {
  const auto& [format, name] = GetParam();
  const Output out = run_all_forms(packet_of(format, name));
  const Party from = sender(format, name);
  const Party to = addressee(format, name);
  const Json message = message_object(out.json);
  ASSERT_TRUE(message.is_object()) << out.json;

  // The listing shows the addressee's name, and for type 2 netmail the
  // destination behind it; conference mail without an addressee goes to
  // all.
  std::string to_line = "To:   " + to.name.value_or("All");
  if (format == Format::type2_netmail) to_line += "@" + *to.address;
  EXPECT_EQ(listing_line(out.listing, "To:"), to_line);

  // The summary: number, date, From and To in columns of 12.
  EXPECT_EQ(column(out.summary, 17, 12), from.name->substr(0, 12));
  EXPECT_EQ(column(out.summary, 30, 12), to.name.value_or("All").substr(0, 12));

  EXPECT_EQ(message["from_name"], name_json(from));
  EXPECT_EQ(message["from_address"], address_of(from));
  EXPECT_EQ(message["to_name"], name_json(to));
  EXPECT_EQ(message["to_address"], address_of(to));
}

std::string format_name(Format format) {
  switch (format) {
    case Format::type3:
      return "Type3";
    case Format::type2_netmail:
      return "Type2Netmail";
    case Format::type2_conference:
      return "Type2Conference";
  }
  return "";
}

std::string case_name(const ::testing::TestParamInfo<Parties::ParamType>& instance) {
  const std::string& name = std::get<1>(instance.param);
  const std::string shown = name == "Bob"    ? "Plain"
                            : name.empty()   ? "Empty"
                            : name[0] == '@' ? "AtFirst"
                                             : "WithAt";
  return format_name(std::get<0>(instance.param)) + "_" + shown;
}

INSTANTIATE_TEST_SUITE_P(NamesAndFormats, Parties,
                         ::testing::Combine(::testing::Values(Format::type3, Format::type2_netmail,
                                                              Format::type2_conference),
                                            ::testing::Values("Bob", "Bob@home", "", "@x")),
                         case_name);

// The record's own nodes stand under keys of their own: conference mail's
// record names the node that sent it on and the next one, not its author
// or addressee. The date is given as the packet wrote it, beside its ISO
// form, which a date that reads as none lacks.
TEST(Parties, RecordNodesAndTheDateAsWrittenInTheJsonLines) {
  const std::string packet =
      type2::fsc0045_header({2, 250, 1, 0, "testnet"}, {2, 250, 30, 0, "testnet"}) +
      type2::packed({250, 1, 250, 30, "Sat 14 Mar 26 10:00", "All", "Carol", "News",
                     "AREA:ECHO\r\x01MSGID: 2:250/11 1\rHi\r"}) +
      type2::packed({250, 1, 250, 30, "14 Mar 26  21:05:09", "Dan", "Eve", "Mail", "Hi\r"}) +
      type2::packed({250, 1, 250, 30, "garbage", "Dan", "Eve", "Mail", "Hi\r"}) + type2::END_MARKER;
  TempDir dir;
  dir.write("p", packet);
  RunOptions options;
  options.directory = dir.path();
  std::istringstream lines(run_program(LUMENO, {"--json", "p"}, options).output);
  std::vector<Json> messages;
  for (std::string line; std::getline(lines, line);) {
    const Json object = Json::parse(line);
    if (object["record"] == "message") messages.push_back(object);
  }
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[0]["from_address"], address_json("testnet#2:250/11"));
  EXPECT_EQ(messages[0]["to_address"], nullptr);
  EXPECT_EQ(messages[0]["record_origin"], address_json("testnet#2:250/1"));
  EXPECT_EQ(messages[0]["record_destination"], address_json("testnet#2:250/30"));
  EXPECT_EQ(messages[0]["date"], "Sat 14 Mar 26 10:00");
  EXPECT_EQ(messages[0]["date_iso"], "2026-03-14T10:00:00");
  EXPECT_EQ(messages[1]["to_address"], address_json("testnet#2:250/30"));
  EXPECT_EQ(messages[1]["record_destination"], address_json("testnet#2:250/30"));
  EXPECT_EQ(messages[1]["date"], "14 Mar 26  21:05:09");
  EXPECT_EQ(messages[1]["date_iso"], "2026-03-14T21:05:09");
  EXPECT_EQ(messages[2]["date"], "garbage");
  EXPECT_EQ(messages[2]["date_iso"], nullptr);
}

// A type 3 message has no record of its own: its nodes are null. A date
// beyond the 32-bit time value's range still stands for a date.
TEST(Parties, Type3MessagesHaveNoRecordNodes) {
  TempDir dir;
  dir.write("p", type3::header({}) + type3::message({.date = "20400229235959"}));
  RunOptions options;
  options.directory = dir.path();
  std::istringstream lines(run_program(LUMENO, {"--json", "p"}, options).output);
  std::string line;
  std::getline(lines, line);
  std::getline(lines, line);
  const Json message = Json::parse(line);
  EXPECT_EQ(message["record_origin"], nullptr);
  EXPECT_EQ(message["record_destination"], nullptr);
  EXPECT_EQ(message["date"], "20400229235959");
  EXPECT_EQ(message["date_iso"], "2040-02-29T23:59:59");
}

// A type 3 From or To in the form sysops write gives the address that
// tarvik routes the message by; the name stays the text up to its first
// "@", as the listing shows it.
TEST(Parties, Type3AddressesInTheUsualFormAreRead) {
  TempDir dir;
  dir.write("p",
            type3::header({.from = "Sysop@2:250/1", .to = "1:100/200@fidonet"}) +
                type3::message({.from = "Hans@1:100/200.7@fidonet.org", .to = "Eva@2:250/20"}));
  RunOptions options;
  options.directory = dir.path();
  std::istringstream lines(run_program(LUMENO, {"--json", "p"}, options).output);
  std::string line;
  std::getline(lines, line);
  const Json header = Json::parse(line);
  EXPECT_EQ(header["from_address"],
            (Json{{"zone", 2}, {"net", 250}, {"node", 1}, {"point", 0}, {"domain", ""}}));
  EXPECT_EQ(header["to_address"],
            (Json{{"zone", 1}, {"net", 100}, {"node", 200}, {"point", 0}, {"domain", "fidonet"}}));
  std::getline(lines, line);
  const Json message = Json::parse(line);
  EXPECT_EQ(message["from_name"], "Hans");
  EXPECT_EQ(message["from_address"],
            (Json{{"zone", 1}, {"net", 100}, {"node", 200}, {"point", 7}, {"domain", "fidonet"}}));
  EXPECT_EQ(message["to_name"], "Eva");
  EXPECT_EQ(message["to_address"],
            (Json{{"zone", 2}, {"net", 250}, {"node", 20}, {"point", 0}, {"domain", ""}}));
}

}  // namespace
