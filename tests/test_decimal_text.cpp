// Decimal digits written by hand: every length, both ends of each pair step,
// and every address number from its table.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "decimal_text.h"

namespace {

struct DecimalCase {
  std::uint64_t value;
  const char* digits;
};

class DecimalText : public ::testing::TestWithParam<DecimalCase> {};

TEST_P(DecimalText, IsWrittenWithoutLeadingZerosOrNul) {
  const DecimalCase& c = GetParam();
  std::string out(DECIMAL_DIGITS_MAX + 2, '#');
  const std::size_t count = pkt_write_decimal(c.value, out.data());
  EXPECT_EQ(out.substr(0, count), c.digits);
  // Nothing is written behind the digits.
  EXPECT_EQ(out.substr(count), std::string(out.size() - count, '#'));
}

INSTANTIATE_TEST_SUITE_P(
    Values, DecimalText,
    ::testing::Values(DecimalCase{0, "0"}, DecimalCase{7, "7"}, DecimalCase{9, "9"},
                      DecimalCase{10, "10"}, DecimalCase{99, "99"}, DecimalCase{100, "100"},
                      DecimalCase{105, "105"}, DecimalCase{999, "999"}, DecimalCase{1000, "1000"},
                      DecimalCase{1005, "1005"}, DecimalCase{9999, "9999"},
                      DecimalCase{10000, "10000"}, DecimalCase{10203, "10203"},
                      DecimalCase{65535, "65535"}, DecimalCase{99999, "99999"},
                      DecimalCase{100000, "100000"}, DecimalCase{999999, "999999"},
                      DecimalCase{1000001, "1000001"}, DecimalCase{2147483647, "2147483647"},
                      DecimalCase{4294967295u, "4294967295"},
                      DecimalCase{10000000000000000000u, "10000000000000000000"},
                      DecimalCase{18446744073709551615u, "18446744073709551615"}));

// Every 16-bit number: the digits that pkt_write_decimal writes, and nothing
// written behind the room of five digits.
TEST(AddressNumber, EveryValueIsWrittenWithinItsRoom) {
  for (std::uint32_t value = 0; value <= 65535; ++value) {
    std::string out(ADDRESS_NUMBER_ROOM + 3, '#');
    const std::size_t count =
        pkt_write_address_number(static_cast<std::uint16_t>(value), out.data());
    ASSERT_EQ(out.substr(0, count), std::to_string(value));
    ASSERT_EQ(out.substr(ADDRESS_NUMBER_ROOM), "###") << value;
  }
}

}  // namespace
