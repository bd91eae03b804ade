// The number reader and the parsing of node address texts.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "address_forms.h"
#include "node_address.h"
#include "node_address_printer.h"
#include "number_reader.h"

namespace {

// --- number reader -------------------------------------------------------

struct NumberCase {
  std::string text;
  int end;  // characters the reader may look at; -1 for all
  std::uint32_t value;
  std::size_t stop;  // index of the first character not read
};

const NumberCase NUMBER_CASES[] = {
    {"123", -1, 123, 3},
    {"  \t 42x", -1, 42, 6},
    {"+7", -1, 7, 2},
    {"-1", -1, 4294967295u, 2},  // minus one is all bits set
    {"- 5", -1, 0, 1},           // no blank between sign and digits
    {"--5", -1, 0, 1},           // one sign only
    {"\n5", -1, 0, 0},           // only spaces and tabs are skipped
    {"abc", -1, 0, 0},
    {"", -1, 0, 0},
    {"   ", -1, 0, 3},
    {"4294967295", -1, 4294967295u, 10},
    {"4294967296", -1, 0, 10},  // taken modulo 2^32
    {"4294967297", -1, 1, 10},
    {"-4294967297", -1, 4294967295u, 11},
    {"12345", 2, 12, 2},  // `end` bounds the digits
    {" 12345", 2, 1, 2},
    {"  12", 2, 0, 2},  // only blanks fit before the end
    {"-12", 1, 0, 1},
    {"+5", 1, 0, 1},
    {" -7", -1, 4294967289u, 3},
    {"99", 0, 0, 0},
};

TEST(NumberReader, ReadsBlanksSignAndDigits) {
  for (const NumberCase& c : NUMBER_CASES) {
    SCOPED_TRACE("text \"" + c.text + "\" end " + std::to_string(c.end));
    const char* stop = nullptr;
    const char* end = c.end < 0 ? nullptr : c.text.c_str() + c.end;
    EXPECT_EQ(pkt_read_number(c.text.c_str(), end, &stop), c.value);
    EXPECT_EQ(static_cast<std::size_t>(stop - c.text.c_str()), c.stop);
  }
}

TEST(NumberReader, ManyDigitsWrapAround) {
  // 10^20 - 1 modulo 2^32: 10^20 = 2^20 * 5^20 and 5^20 = 1585 modulo 2^12,
  // so 10^20 = 1585 * 2^20 = 1661992960 modulo 2^32.
  EXPECT_EQ(pkt_read_number(std::string(20, '9').c_str(), nullptr, nullptr), 1661992959u);
}

TEST(NumberReader, NoTextAndNoStop) {
  const char* stop = "x";
  EXPECT_EQ(pkt_read_number(nullptr, nullptr, &stop), 0u);
  EXPECT_EQ(stop, nullptr);
  EXPECT_EQ(pkt_read_number("17", nullptr, nullptr), 17u);
}

// --- addresses -----------------------------------------------------------

struct AddressCase {
  const char* text;
  std::int16_t result;
  NodeAddress address;  // the whole record, also after a failure
};

const AddressCase ADDRESS_CASES[] = {
    {"testnet#1:2/3", 0, {1, 2, 3, 0, "testnet"}},
    {"user@testnet#2:250/1.7", 0, {2, 250, 1, 7, "testnet"}},
    {"abc.def#1:2/3", 0, {1, 2, 3, 0, "abc"}},
    {"testnet#1:2/0", 0, {1, 2, 0, 0, "testnet"}},
    {"testnet#1:2/3.x", 0, {1, 2, 3, 0, "testnet"}},
    {"testnet# 1: 2/ 3. 4", 0, {1, 2, 3, 4, "testnet"}},
    {"testnet#\t1:\t2/\t3.\t4", 0, {1, 2, 3, 4, "testnet"}},
    {"testnet#1x:2/3", 0, {1, 2, 3, 0, "testnet"}},
    {"testnet#-1:2/3", 0, {65535, 2, 3, 0, "testnet"}},
    {"testnet#+1:2/3", 0, {1, 2, 3, 0, "testnet"}},
    {"testnet#65537:2/65535.65536", 0, {1, 2, 65535, 0, "testnet"}},
    // Digits at once are read without the number reader, which takes any
    // other start: both wrap modulo 2^32 before the 16 bits are kept.
    // 4294967297 is 2^32 + 1; 10^20 - 1 is 1661992959 = 25359 * 65536 + 65535
    // modulo 2^32.
    {"testnet#4294967297:2/3", 0, {1, 2, 3, 0, "testnet"}},
    {"testnet#1:99999999999999999999/3", 0, {1, 65535, 3, 0, "testnet"}},
    {"testnet#1: 99999999999999999999/3", 0, {1, 65535, 3, 0, "testnet"}},
    {"testnet#1:2/-0", 0, {1, 2, 0, 0, "testnet"}},
    {"testnet#1:2/3.-1", 0, {1, 2, 3, 65535, "testnet"}},
    {"a#1:2/3", 0, {1, 2, 3, 0, "a"}},
    {"abcdefg#1:2/3", 0, {1, 2, 3, 0, "abcdefg"}},
    {"abcdefgh#1:2/3", 0, {1, 2, 3, 0, "abcdefgh"}},
    {"abcdefghi#1:2/3", 0, {1, 2, 3, 0, "abcdefgh"}},
    {"abcdefghijklmno#1:2/3", 0, {1, 2, 3, 0, "abcdefgh"}},
    {"abc.defghijk#1:2/3", 0, {1, 2, 3, 0, "abc"}},
    {"TestNet#1:2/3", 0, {1, 2, 3, 0, "TestNet"}},
    {"\xE9t\xE9#1:2/3", 0, {1, 2, 3, 0, "\xE9t\xE9"}},
    {"a#b@testnet#1:2/3", 0, {1, 2, 3, 0, "testnet"}},
    {"net#1 junk:2 junk/3 junk.4", 0, {1, 2, 3, 4, "net"}},
    {"net#1:2/3.4.5", 0, {1, 2, 3, 4, "net"}},
    {"net#1.5:2.7/3", 0, {1, 2, 3, 0, "net"}},  // a dot before the "/" is no point
    {"abcdefghij.k#1:2/3", 0, {1, 2, 3, 0, "abcdefgh"}},
    {"abcdefg.#1:2/3", 0, {1, 2, 3, 0, "abcdefg"}},
    {"abcdefgh.#1:2/3", 0, {1, 2, 3, 0, "abcdefgh"}},
    {"testnet#1:2/", 0, {1, 2, 0, 0, "testnet"}},  // no digit gives 0
    {"testnet#1:2/3.", 0, {1, 2, 3, 0, "testnet"}},
    {"user@ab.cd", -1, {0, 0, 0, 0, "ab"}},
    {"#1:2/3", -1, {0, 0, 0, 0, ""}},
    {"user@#1:2/3", -1, {0, 0, 0, 0, ""}},
    {".net#1:2/3", -1, {0, 0, 0, 0, ""}},
    {"testnet:1/2", -1, {0, 0, 0, 0, "testnet:"}},  // 8 characters, no "#" behind
    {"abcdefghijk", -1, {0, 0, 0, 0, "abcdefgh"}},
    {"abcdefg", -1, {0, 0, 0, 0, "abcdefg"}},
    {"testnet#1/2", -1, {1, 0, 0, 0, "testnet"}},
    {"testnet#1:2", -1, {1, 2, 0, 0, "testnet"}},
    {"testnet#0:2/3", -1, {0, 2, 3, 0, "testnet"}},
    {"testnet#1:0/3", -1, {1, 0, 3, 0, "testnet"}},
    {"testnet#65536:2/3", -1, {0, 2, 3, 0, "testnet"}},
    {"testnet#:2/3", -1, {0, 2, 3, 0, "testnet"}},
    {"testnet#\n1:2/3", -1, {0, 2, 3, 0, "testnet"}},  // a line feed is no blank
    {"testnet#1:2/3@host", -1, {0, 0, 0, 0, "host"}},
    {"", -1, {0, 0, 0, 0, ""}},
    // Characters below "/" in the domain that do not end it: the "#", "."
    // or NUL behind them does.
    {"net-2#1:2/3", 0, {1, 2, 3, 0, "net-2"}},
    {"a b$c#1:2/3", 0, {1, 2, 3, 0, "a b$c"}},
    {"ab!.cd#1:2/3", 0, {1, 2, 3, 0, "ab!"}},
    {"a-bcdefgh#1:2/3", 0, {1, 2, 3, 0, "a-bcdefg"}},
    {"a-b", -1, {0, 0, 0, 0, "a-b"}},
};

// A record full of junk, to show that the parse clears all of it.
NodeAddress dirty_address() {
  NodeAddress address;
  std::memset(&address, 0x5A, sizeof address);
  return address;
}

TEST(NodeAddress, ParsesTheTable) {
  for (const AddressCase& c : ADDRESS_CASES) {
    SCOPED_TRACE(std::string("text \"") + c.text + "\"");
    NodeAddress address = dirty_address();
    EXPECT_EQ(pkt_parse_address(c.text, &address), c.result);
    EXPECT_EQ(address, c.address);
  }
}

// The address part of each text of the table, given with its length from a
// heap copy of exactly its bytes and NUL, so that the address sanitizer
// catches any read behind them: the same result and record as the whole
// text gives.
TEST(NodeAddress, AddressPartWithItsLengthParsesAsTheWholeText) {
  for (const AddressCase& c : ADDRESS_CASES) {
    SCOPED_TRACE(std::string("text \"") + c.text + "\"");
    const std::string part = pkt_after_at(c.text);
    const std::unique_ptr<char[]> exact(new char[part.size() + 1]);
    std::memcpy(exact.get(), part.c_str(), part.size() + 1);
    NodeAddress address = dirty_address();
    EXPECT_EQ(pkt_parse_address_part(exact.get(), part.size(), &address), c.result);
    EXPECT_EQ(address, c.address);
  }
}

TEST(NodeAddress, AddressPartWithoutTextOrRecordFails) {
  NodeAddress address = dirty_address();
  EXPECT_EQ(pkt_parse_address_part(nullptr, 0, &address), -1);
  EXPECT_EQ(address, NodeAddress{});
  EXPECT_EQ(pkt_parse_address_part("testnet#1:2/3", 13, nullptr), -1);
}

TEST(NodeAddress, NoTextFailsWithAClearedRecord) {
  NodeAddress address = dirty_address();
  EXPECT_EQ(pkt_parse_address(nullptr, &address), -1);
  EXPECT_EQ(address, NodeAddress{});
}

TEST(NodeAddress, NoRecordFails) { EXPECT_EQ(pkt_parse_address("testnet#1:2/3", nullptr), -1); }

TEST(NodeAddress, ReadsNothingBehindTheText) {
  // An over-long domain that ends the text: the search for "#" starts at
  // the NUL, not behind it.
  const char text[] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', '\0', '#', '1', ':', '2', '/', '3'};
  NodeAddress address = dirty_address();
  EXPECT_EQ(pkt_parse_address(text, &address), -1);
  EXPECT_EQ(address, (NodeAddress{0, 0, 0, 0, "abcdefgh"}));
}

// The numbers that the record holds otherwise than the text writes them,
// as written and as stored, in the order of the text, and the domain's
// length as written.
TEST(NodeAddress, FindsTheNumbersOutsideTheirRange) {
  struct Wrapped {
    AddressPart part;
    std::string written;
    std::uint16_t stored;
  };
  struct Case {
    const char* text;
    std::vector<Wrapped> wrapped;
    std::size_t domain_length;
  };
  const Case cases[] = {
      {"testnet#2:250/20.5", {}, 7},
      {"Sysop@testnet#65535:65535/65535.65535", {}, 7},
      {"testnet#65536:250/20", {{AddressPart::ZONE, "65536", 0}}, 7},
      {"testnet#2:99999/20", {{AddressPart::NET, "99999", 34463}}, 7},
      {"testnet#2:250/-1", {{AddressPart::NODE, "-1", 65535}}, 7},
      {"testnet#2:250/20. +70000", {{AddressPart::POINT, "+70000", 4464}}, 7},
      {"a#-2:4294967297/000099999.-0",
       {{AddressPart::ZONE, "-2", 65534},
        {AddressPart::NET, "4294967297", 1},
        {AddressPart::NODE, "000099999", 34463}},
       1},
      {"testnetwork.org#2:250/20", {}, 11},
      {"testnet99#2:250/20", {}, 9},
      // The numbers read before the text failed count as well.
      {"testnet#99999", {{AddressPart::ZONE, "99999", 34463}}, 7},
      {"no address", {}, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("text \"") + c.text + "\"");
    std::array<AddressNumber, 4> found{};
    const int count = pkt_find_wrapped_numbers(c.text, found);
    ASSERT_EQ(count, static_cast<int>(c.wrapped.size()));
    for (std::size_t i = 0; i < c.wrapped.size(); ++i) {
      EXPECT_EQ(found[i].part, c.wrapped[i].part);
      EXPECT_EQ(found[i].written, c.wrapped[i].written);
      EXPECT_EQ(found[i].stored, c.wrapped[i].stored);
      EXPECT_TRUE(found[i].out_of_range);
    }
    EXPECT_EQ(pkt_find_wrapped_numbers_in_part(pkt_after_at(c.text), found), count);
    EXPECT_EQ(pkt_domain_length(c.text), c.domain_length);
  }
  std::array<AddressNumber, 4> found{};
  EXPECT_EQ(pkt_find_wrapped_numbers(nullptr, found), 0);
  EXPECT_EQ(pkt_domain_length(nullptr), 0u);
}

// --- either form ------------------------------------------------------------

// The result of a parse in either form: failed (-1, the record cleared),
// or the record with what the record holds otherwise.
struct EitherResult {
  std::int16_t result;
  NodeAddress address;
  int wrapped_count = 0;
  std::size_t domain_length = 0;
};

const EitherResult NONE{-1, {}};

struct EitherCase {
  const char* text;
  // The address part of a From or To text: the part behind the user name's
  // first "@".
  EitherResult part;
  // The whole text, where its address part is no address: an address alone
  // in the usual form, whose "@" comes before its domain, or none.
  EitherResult alone = NONE;
};

// The packets' form, which is tried first, then the usual form, with and
// without point and domain, behind a user name and alone; zone or net 0, a
// trailing blank, letters, blanks or a sign before a number, an "@" with
// nothing behind it, and domains that the usual form refuses, cuts or
// measures by their first label.
const EitherCase EITHER_CASES[] = {
    {"testnet#2:250/20", {0, {2, 250, 20, 0, "testnet"}, 0, 7}},
    {"Hans@testnet#2:250/20.7", {0, {2, 250, 20, 7, "testnet"}, 0, 7}},
    {"testnet# 2:250/20", {0, {2, 250, 20, 0, "testnet"}, 0, 7}},
    {"2:250/20", {0, {2, 250, 20, 0, ""}}},
    {"2:250/20.5", {0, {2, 250, 20, 5, ""}}},
    {"2:250/20.5@testnet", NONE, {0, {2, 250, 20, 5, "testnet"}, 0, 7}},
    {"2:250/20@fidonet.org", NONE, {0, {2, 250, 20, 0, "fidonet"}, 0, 7}},
    {"Hans@1:100/200.7", {0, {1, 100, 200, 7, ""}}},
    {"Hans@1:100/200", {0, {1, 100, 200, 0, ""}}},
    {"Hans@1:100/200@fidonet", {0, {1, 100, 200, 0, "fidonet"}, 0, 7}},
    {"Hans Meier@1:100/200.7@fidonet.org", {0, {1, 100, 200, 7, "fidonet"}, 0, 7}},
    {"Hans@1:100/200@abcdefghijk", {0, {1, 100, 200, 0, "abcdefgh"}, 0, 11}},
    {"Hans@1:100/0", {0, {1, 100, 0, 0, ""}}},
    {"@1:100/200", {0, {1, 100, 200, 0, ""}}},
    {"Hans@0:100/200", NONE},
    {"Hans@1:0/200", NONE},
    {"0:100/200@fidonet", NONE},
    {"Hans@1:100/200 ", NONE},
    {"Hans@1:100/200.7 ", NONE},
    {"Hans@1:100/2a0", NONE},
    {"Hans@1:100/200x", NONE},
    {"Hans@ 1:100/200", NONE},
    {"Hans@+1:100/200", NONE},
    {"Hans@1:-100/200", NONE},
    {"Hans@1:100/200.", NONE},
    {"Hans@1:100/200.@x", NONE},
    {"Hans@1:100/200@", NONE},
    {"1:100/200@", NONE},
    {"Hans@1:100/200@.org", NONE},
    {"Hans@1:100/200@a b", NONE},
    {"Hans@1:100/200@a:b", NONE},
    {"Hans@1:100/200@a@b", NONE},
    {"1:100/200@a@b", NONE},
    {"Hans@1:100", NONE},
    {"Hans@1/100:200", NONE},
    {"Hans@", NONE},
    {"Hans", NONE},
    {"", NONE},
    // Numbers outside 0 to 65535 are kept modulo 65536, and found; one that
    // leaves the zone 0 is no address.
    {"Hans@1:100/65536", {0, {1, 100, 0, 0, ""}, 1}},
    {"Hans@70000:99999/1.65537", {0, {4464, 34463, 1, 1, ""}, 3}},
    {"Hans@65536:100/200", NONE},
    {"Hans@1:100/000099999", {0, {1, 100, 34463, 0, ""}, 1}},
    {"Hans@1:100/0000065535", {0, {1, 100, 65535, 0, ""}}},
    {"2:250/99999@testnetwork", NONE, {0, {2, 250, 34463, 0, "testnetw"}, 1, 11}},
};

void expect_either(const EitherResult& want, std::int16_t result, const NodeAddress& address,
                   const AddressFindings& findings) {
  EXPECT_EQ(result, want.result);
  EXPECT_EQ(address, want.address);
  EXPECT_EQ(findings.wrapped_count, want.wrapped_count);
  EXPECT_EQ(findings.domain_length, want.domain_length);
}

TEST(EitherAddressForm, ParsesTheTableWholeAndByItsAddressPart) {
  for (const EitherCase& c : EITHER_CASES) {
    SCOPED_TRACE(std::string("text \"") + c.text + "\"");
    NodeAddress address = dirty_address();
    AddressFindings findings{};
    findings.wrapped_count = 9;
    expect_either(c.part.result == 0 ? c.part : c.alone,
                  pkt_parse_either_address(c.text, &address, &findings), address, findings);
    // The address part from a heap copy of exactly its bytes and NUL, so
    // that the address sanitizer catches any read behind them.
    const std::string part = pkt_after_at(c.text);
    const std::unique_ptr<char[]> exact(new char[part.size() + 1]);
    std::memcpy(exact.get(), part.c_str(), part.size() + 1);
    address = dirty_address();
    findings.wrapped_count = 9;
    expect_either(c.part,
                  pkt_parse_either_address_part(exact.get(), part.size(), &address, &findings),
                  address, findings);
    // Without room for the findings, the same record.
    NodeAddress again = dirty_address();
    EXPECT_EQ(pkt_parse_either_address_part(exact.get(), part.size(), &again, nullptr),
              c.part.result);
    EXPECT_EQ(again, c.part.address);
  }
}

// Every text that the packets' form reads means what it meant.
TEST(EitherAddressForm, ReadsEveryTextOfThePacketsFormAsBefore) {
  for (const AddressCase& c : ADDRESS_CASES) {
    if (c.result != 0) continue;
    SCOPED_TRACE(std::string("text \"") + c.text + "\"");
    NodeAddress address = dirty_address();
    EXPECT_EQ(pkt_parse_either_address(c.text, &address, nullptr), 0);
    EXPECT_EQ(address, c.address);
    const char* part = pkt_after_at(c.text);
    address = dirty_address();
    EXPECT_EQ(pkt_parse_either_address_part(part, std::strlen(part), &address, nullptr), 0);
    EXPECT_EQ(address, c.address);
  }
}

// The usual form alone takes exactly its characters: a NUL does not end
// them, and what stands behind them is not read.
TEST(EitherAddressForm, UsualFormTakesExactlyItsLength) {
  NodeAddress address = dirty_address();
  EXPECT_EQ(pkt_parse_usual_address("2:250/20.5@testnet", 8, &address, nullptr), 0);
  EXPECT_EQ(address, (NodeAddress{2, 250, 20, 0, ""}));
  EXPECT_EQ(pkt_parse_usual_address("2:250/20.5@testnet", 7, &address, nullptr), 0);
  EXPECT_EQ(address, (NodeAddress{2, 250, 2, 0, ""}));
  EXPECT_EQ(pkt_parse_usual_address("2:250/20.5@testnet", 11, &address, nullptr), -1);
  EXPECT_EQ(address, NodeAddress{});
  EXPECT_EQ(pkt_parse_usual_address(nullptr, 0, &address, nullptr), -1);
  EXPECT_EQ(pkt_parse_usual_address("2:250/20", 8, nullptr, nullptr), -1);
  EXPECT_EQ(pkt_parse_either_address(nullptr, &address, nullptr), -1);
  EXPECT_EQ(address, NodeAddress{});
}

}  // namespace
