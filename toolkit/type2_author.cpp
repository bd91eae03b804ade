// The author's address of conference mail in a type 2 packet.
#include "type2_author.h"

#include <cstring>

#include "control_line_fields.h"

namespace {

constexpr std::string_view ORIGIN_START = " * Origin: ";

// Copies a domain of 1 to 8 characters into `out`, its first label where it
// is dotted; false for an empty or longer one.
bool copy_domain(std::string_view domain, char* out) noexcept {
  domain = domain.substr(0, domain.find('.'));
  if (domain.empty() || domain.size() > DOMAIN_SIZE - 1) return false;
  std::memcpy(out, domain.data(), domain.size());
  out[domain.size()] = '\0';
  return true;
}

std::string_view trimmed(std::string_view text) noexcept {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

std::optional<NodeAddress> pkt_read_author_address(std::string_view text,
                                                   const char* packet_domain) noexcept {
  text = trimmed(text);
  NodeAddress address{};
  std::optional<std::string_view> domain;
  if (const std::size_t hash = text.find('#'); hash != std::string_view::npos) {
    domain = text.substr(0, hash);
    text.remove_prefix(hash + 1);
  }
  const std::optional<std::uint16_t> zone = pkt_take_word(text);
  if (!zone || !pkt_take_char(text, ':')) return std::nullopt;
  const std::optional<std::uint16_t> net = pkt_take_word(text);
  if (!net || !pkt_take_char(text, '/')) return std::nullopt;
  const std::optional<std::uint16_t> node = pkt_take_word(text);
  if (!node) return std::nullopt;
  address.zone = *zone;
  address.net = *net;
  address.node = *node;
  if (pkt_take_char(text, '.')) {
    const std::optional<std::uint16_t> point = pkt_take_word(text);
    if (!point) return std::nullopt;
    address.point = *point;
  }
  if (pkt_take_char(text, '@')) {
    if (domain) return std::nullopt;  // two domains
    domain = text;
    text = {};
  }
  if (!text.empty()) return std::nullopt;
  if (domain) {
    if (!copy_domain(*domain, address.domain)) return std::nullopt;
  } else {
    const std::size_t length = strnlen(packet_domain, DOMAIN_SIZE - 1);
    std::memcpy(address.domain, packet_domain, length);
    address.domain[length] = '\0';
  }
  return address;
}

std::optional<NodeAddress> pkt_origin_line_address(std::string_view text,
                                                   const char* packet_domain) noexcept {
  // The line is found by its "*", which is rare in texts, looked for from
  // the end: the Origin line stands near it, and a text without one is
  // passed over in a single library scan.
  std::size_t end = text.size();
  while (end > 0) {
    const void* found = memrchr(text.data(), '*', end);
    if (found == nullptr) return std::nullopt;
    const auto star = static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
    end = star;
    if (star == 0) return std::nullopt;
    const std::size_t start = star - 1;
    if ((start > 0 && text[start - 1] != '\r') ||
        text.substr(start, ORIGIN_START.size()) != ORIGIN_START)
      continue;
    std::string_view line = text.substr(start);
    line = line.substr(0, line.find('\r'));
    const std::size_t close = line.rfind(')');
    if (close == std::string_view::npos) return std::nullopt;
    const std::size_t open = line.rfind('(', close);
    if (open == std::string_view::npos) return std::nullopt;
    return pkt_read_author_address(line.substr(open + 1, close - open - 1), packet_domain);
  }
  return std::nullopt;
}

std::optional<NodeAddress> pkt_msgid_address(std::string_view id,
                                             const char* packet_domain) noexcept {
  return pkt_read_author_address(id.substr(0, id.find(' ')), packet_domain);
}
