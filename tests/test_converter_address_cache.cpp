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
#include "address_forms.h"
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
// invalid texts, whose records are cleared; numbers outside 0 to 65535 in
// texts of each kind of length, and in an invalid one; the usual form,
// with and without point and domain, beside the packets' form of the same
// bytes' length.
const CacheCase CACHE_CASES[] = {
    {"n#-1:2/", true, {65535, 2, 0, 0, "n"}, true},
    {"testnet#2:250/99999", true, {2, 250, 34463, 0, "testnet"}, true},
    {"testnet#2:250/65535", true, {2, 250, 65535, 0, "testnet"}, false},
    {"testnet#2:250/65536", true, {2, 250, 0, 0, "testnet"}, true},
    {"testnet#21:25000/16200.-12", true, {21, 25000, 16200, 65524, "testnet"}, true},
    {"testnet#0:99999/1", false, {}, false},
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
    {"testnet#0:250/162", false, {}},
    {"testnet:250/1623", false, {}},
    {"testnet#2:0/1623", false, {}},
    {"2:250/16", true, {2, 250, 16, 0, ""}},
    {"2:250/16.7", true, {2, 250, 16, 7, ""}},
    {"2:250/16@testnet", true, {2, 250, 16, 0, "testnet"}},
    {"2:250/16.7@testnet", true, {2, 250, 16, 7, "testnet"}},
    {"2:250/99999@testnet", true, {2, 250, 34463, 0, "testnet"}, true},
    {"21:25000/16200.1@fidonet.org", true, {21, 25000, 16200, 1, "fidonet"}},
    {"0:250/16", false, {}},
    {"2:250/16 ", false, {}},
    {"2:250/16@", false, {}},
    {"2:250/1x@testnet", false, {}},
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
    texts.push_back(node % 2 == 0
                        ? "testnet#2:" + std::to_string(node % 7 + 1) + "/" + std::to_string(node)
                        : "2:" + std::to_string(node % 7 + 1) + "/" + std::to_string(node) +
                              "@testnet");
  for (int round = 0; round < 2; ++round) {
    for (const std::string& text : texts) {
      NodeAddress want{};
      const bool valid =
          pkt_parse_either_address_part(text.c_str(), text.size(), &want, nullptr) == 0;
      NodeAddress got{};
      const AddressLookup lookup = cache->parse(text, &got);
      ASSERT_EQ(lookup.valid, valid) << text;
      EXPECT_FALSE(lookup.wraps);
      EXPECT_EQ(got, want);
    }
  }
}

}  // namespace
