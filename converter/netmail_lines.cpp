// The control lines that tell a netmail's zones and points.
#include "netmail_lines.h"

#include <cstring>

#include "decimal_text.h"

namespace {

class LineBuilder {
 public:
  explicit LineBuilder(char* buffer) noexcept : begin_(buffer), end_(buffer) {}

  void text(std::string_view piece) noexcept {
    std::memcpy(end_, piece.data(), piece.size());
    end_ += piece.size();
  }
  // "\x01", the name and the blank in front of the value.
  void open(std::string_view name) noexcept {
    text("\x01");
    text(name);
    text(" ");
  }
  // The buffer holds every number at its longest, five digits.
  void number(std::uint16_t value) noexcept { end_ += pkt_write_address_number(value, end_); }
  // zone:net/node, the point left to FMPT and TOPT.
  void address(const NodeAddress& address) noexcept {
    number(address.zone);
    text(":");
    number(address.net);
    text("/");
    number(address.node);
  }
  std::string_view bytes() const noexcept {
    return std::string_view(begin_, static_cast<std::size_t>(end_ - begin_));
  }

 private:
  char* begin_;
  char* end_;
};

// Which of the three names the message's own lines carry.
struct OwnLines {
  bool intl = false, fmpt = false, topt = false;
};

OwnLines own_lines(const ExtensionLine* extensions) noexcept {
  OwnLines own;
  for (const ExtensionLine* line = extensions; line; line = line->next.get()) {
    if (!is_netmail_address_name(line->name)) continue;
    own.intl = own.intl || pkt_same_ascii_name(line->name, "INTL");
    own.fmpt = own.fmpt || pkt_same_ascii_name(line->name, "FMPT");
    own.topt = own.topt || pkt_same_ascii_name(line->name, "TOPT");
  }
  return own;
}

}  // namespace

std::string_view format_netmail_lines(const NodeAddress& origin, const NodeAddress& destination,
                                      const ExtensionLine* extensions,
                                      std::span<char, NETMAIL_LINES_MAX> buffer) noexcept {
  const OwnLines own = own_lines(extensions);
  LineBuilder line(buffer.data());
  if (!own.intl) {
    // FTS-4001: the destination first.
    line.open("INTL");
    line.address(destination);
    line.text(" ");
    line.address(origin);
    line.text("\r");
  }
  if (!own.fmpt && origin.point != 0) {
    line.open("FMPT");
    line.number(origin.point);
    line.text("\r");
  }
  if (!own.topt && destination.point != 0) {
    line.open("TOPT");
    line.number(destination.point);
    line.text("\r");
  }
  return line.bytes();
}
