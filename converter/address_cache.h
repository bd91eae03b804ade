// The addresses of From and To texts parsed before, kept by their text: a
// packet names the same few nodes again and again, and a look-up costs a
// fraction of a parse.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "byte_words.h"
#include "message_warnings.h"
#include "node_address.h"

class AddressCache {
 public:
  // pkt_look_up_address(text, address), for an address part that a NUL
  // follows. The result and *address are the parse's own, taken from an
  // earlier parse of the same bytes where one is kept.
  AddressLookup parse(std::string_view text, NodeAddress* address) noexcept {
    const std::size_t length = text.size();
    if (length < WORD_SIZE || length > KEY_MAX) return parse_anew(text, address);
    // Three words, overlapping where the text is shorter, hold every byte
    // of it: for a given length they are the text. The middle one starts
    // halfway between the others, so that no gap is left up to KEY_MAX.
    const std::uint64_t first = load_word(text.data());
    const std::uint64_t middle = load_word(text.data() + (length - WORD_SIZE) / 2);
    const std::uint64_t last = load_word(text.data() + length - WORD_SIZE);
    Entry& entry = entries_[slot_of(last, length)];
    // One test of all four, most of which match.
    if (((entry.words[0] ^ first) | (entry.words[1] ^ middle) | (entry.words[2] ^ last) |
         (entry.length ^ length)) == 0) {
      *address = entry.address;
      return entry.lookup;
    }
    entry.lookup = parse_anew(text, address);
    entry.address = *address;
    entry.words = {first, middle, last};
    entry.length = static_cast<std::uint32_t>(length);
    return entry.lookup;
  }

 private:
  static constexpr std::size_t WORD_SIZE = sizeof(std::uint64_t);
  // Longer texts, addresses with long numbers or junk behind them, are
  // parsed every time.
  static constexpr std::size_t KEY_MAX = 3 * WORD_SIZE;
  static constexpr int SLOT_BITS = 10;

  struct Entry {
    std::array<std::uint64_t, 3> words;
    std::uint32_t length;  // 0 while the entry holds nothing
    AddressLookup lookup;
    NodeAddress address;
  };

  // Out of line, so that the look-up that finds its text, nearly every one,
  // stays small enough to be inlined where it is made.
  [[gnu::noinline]] static AddressLookup parse_anew(std::string_view text,
                                                    NodeAddress* address) noexcept {
    return pkt_look_up_address(text, address);
  }

  static std::uint64_t load_word(const char* p) noexcept { return pkt_load_word(p); }

  // The last characters, the node's number, tell addresses apart best.
  static std::size_t slot_of(std::uint64_t last, std::size_t length) noexcept {
    constexpr std::uint64_t SPREAD = 0x9E3779B97F4A7C15u;
    return static_cast<std::size_t>(((last ^ length) * SPREAD) >> (64 - SLOT_BITS));
  }

  std::array<Entry, std::size_t{1} << SLOT_BITS> entries_{};
};
