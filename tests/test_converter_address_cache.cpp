// The cache of parsed From and To addresses: every look-up gives what a
// parse of the same bytes gives, for texts that share a slot, lengths at the
// edges of the kept ones, and more addresses than the cache holds.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "address_cache.h"
#include "node_address.h"
#include "node_address_printer.h"

namespace {

struct CacheCase {
  std::string text;
  bool valid;
  NodeAddress address;
  bool wraps = false;  // valid, with a number outside 0 to 65535
};

// Texts of 7 characters (too short to be kept), 8, 9, 16, 17, 24 and 25
// (too long); pairs of one length whose first, middle or last 8 characters
// alone differ; two that end in the same 8 characters at different lengths;
// invalid texts, whose fields are those the parse left; numbers outside 0 to
// 65535 in texts of each kind of length, and in an invalid one.
const CacheCase CACHE_CASES[] = {
    {"n#-1:2/", true, {65535, 2, 0, 0, "n"}, true},
    {"testnet#2:250/99999", true, {2, 250, 34463, 0, "testnet"}, true},
    {"testnet#2:250/65535", true, {2, 250, 65535, 0, "testnet"}, false},
    {"testnet#2:250/65536", true, {2, 250, 0, 0, "testnet"}, true},
    {"testnet#21:25000/16200.-12", true, {21, 25000, 16200, 65524, "testnet"}, true},
    {"testnet#0:99999/1", false, {0, 34463, 1, 0, "testnet"}, false},
    {"n#1:2/3", true, {1, 2, 3, 0, "n"}},
    {"nt#1:2/3", true, {1, 2, 3, 0, "nt"}},
    {"int#1:2/3", true, {1, 2, 3, 0, "int"}},
    {"testnet#2:250/16", true, {2, 250, 16, 0, "testnet"}},
    {"testnet#2:250/162", true, {2, 250, 162, 0, "testnet"}},
    {"festnet#2:250/162", true, {2, 250, 162, 0, "festnet"}},
    {"testnet#3:250/162", true, {3, 250, 162, 0, "testnet"}},
    {"testnet#2:250/163", true, {2, 250, 163, 0, "testnet"}},
    {"fidonet.org#1:2/3", true, {1, 2, 3, 0, "fidonet"}},
    {"testnet#21:25000/16200.1", true, {21, 25000, 16200, 1, "testnet"}},
    {"testnet#21:25000/16200.12", true, {21, 25000, 16200, 12, "testnet"}},
    {"testnet#0:250/162", false, {0, 250, 162, 0, "testnet"}},
    {"testnet:250/1623", false, {0, 0, 0, 0, "testnet:"}},
    {"testnet#2:0/1623", false, {2, 0, 1623, 0, "testnet"}},
};

TEST(AddressCache, GivesTheParseOfTheSameBytes) {
  const auto cache = std::make_unique<AddressCache>();
  // Twice round, forwards and backwards: the first look-ups parse, the
  // later ones find what the first kept, or what displaced it.
  for (int round = 0; round < 4; ++round) {
    for (std::size_t i = 0; i < std::size(CACHE_CASES); ++i) {
      const CacheCase& c = CACHE_CASES[round % 2 == 0 ? i : std::size(CACHE_CASES) - 1 - i];
      SCOPED_TRACE("round " + std::to_string(round) + ", text \"" + c.text + "\"");
      NodeAddress address{};
      std::memset(&address, 0x55, sizeof address);
      const AddressLookup lookup = cache->parse(c.text, &address);
      EXPECT_EQ(lookup.valid, c.valid);
      EXPECT_EQ(lookup.wraps, c.wraps);
      EXPECT_EQ(address, c.address);
    }
  }
}

TEST(AddressCache, StaysExactWithMoreAddressesThanItHolds) {
  const auto cache = std::make_unique<AddressCache>();
  constexpr int COUNT = 5000;
  std::vector<std::string> texts;
  texts.reserve(COUNT);
  for (int node = 0; node < COUNT; ++node)
    texts.push_back("testnet#2:" + std::to_string(node % 7 + 1) + "/" + std::to_string(node));
  for (int round = 0; round < 2; ++round) {
    for (const std::string& text : texts) {
      NodeAddress want{};
      const bool valid = pkt_parse_address_part(text.c_str(), text.size(), &want) == 0;
      NodeAddress got{};
      const AddressLookup lookup = cache->parse(text, &got);
      ASSERT_EQ(lookup.valid, valid) << text;
      EXPECT_FALSE(lookup.wraps);
      EXPECT_EQ(got, want);
    }
  }
}

}  // namespace
