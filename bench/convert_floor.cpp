// convert_floor: the least program that turns the bench's type 3 packets
// (make_packet's mail and small recipes) into the type 2.2 packet that
// tarvik writes of them, byte for byte. It times the conversion's own work
// next to tarvik: one buffer in (grown for a message longer than it), one
// out, no hooks, no warnings, no banner, progress or count line, no checks
// of what those packets never hold, no complete packet at every instant.
// Beyond those packets (dates that are not 14 plain digits, addresses of
// other forms, an ID with a leading blank, a netmail's own INTL, FMPT or
// TOPT line, points, more than 16 additional lines) its output is not
// tarvik's.
//
//   convert_floor IN OUT ADDRESS
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "byte_words.h"
#include "decimal_text.h"

namespace {

// tarvik writes its packet out once its buffer holds this much.
constexpr std::size_t FLUSH_SIZE = std::size_t{512} * 1024;
// Room for one message's record, leading lines and SEEN-BY line.
constexpr std::size_t START_ROOM = 4096;
// The longest texts of the packed message's fields.
constexpr std::size_t USER_NAME_ROOM = 35;
constexpr std::size_t SUBJECT_ROOM = 71;

struct Address {
  std::uint16_t zone = 0, net = 0, node = 0, point = 0;
  std::string_view domain;
};

// domain#zone:net/node[.point], the form that make_packet writes.
Address parse_address(std::string_view text) {
  Address address;
  const std::size_t hash = text.find('#');
  if (hash != std::string_view::npos) {
    address.domain = text.substr(0, hash);
    text.remove_prefix(hash + 1);
  }
  std::uint16_t* fields[] = {&address.zone, &address.net, &address.node, &address.point};
  std::size_t field = 0;
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      *fields[field] = static_cast<std::uint16_t>(*fields[field] * 10 + (c - '0'));
    } else if (field < 3) {
      ++field;
    }
  }
  return address;
}

// The packet as it is written, handed out once FLUSH_SIZE bytes are in.
class Output {
 public:
  explicit Output(int fd) : fd_(fd), bytes_(new char[SIZE]), at_(bytes_.get()) {}

  void put(std::string_view piece) {
    pkt_copy_bytes(at_, piece.data(), piece.size());
    at_ += piece.size();
  }
  void put(char c) { *at_++ = c; }
  void put_u16(std::uint16_t value) {
    at_[0] = static_cast<char>(value & 0xFF);
    at_[1] = static_cast<char>(value >> 8);
    at_ += 2;
  }
  void put_number(std::uint16_t value) { at_ += pkt_write_address_number(value, at_); }
  // A text in a field of `width` bytes, padded with NULs.
  void put_field(std::string_view text, std::size_t width) {
    const std::size_t size = std::min(text.size(), width);
    std::memcpy(at_, text.data(), size);
    std::memset(at_ + size, 0, width - size);
    at_ += width;
  }
  // A message's text, which may be longer than the room left.
  bool put_text(std::string_view text) {
    if (text.size() > room() && !flush()) return false;
    if (text.size() > room()) return write_all(text.data(), text.size());
    put(text);
    return true;
  }
  // Room for the next message's start and its SEEN-BY line.
  bool make_room() { return used() < FLUSH_SIZE || flush(); }
  bool flush() {
    const bool written = write_all(bytes_.get(), used());
    at_ = bytes_.get();
    return written;
  }

 private:
  static constexpr std::size_t SIZE = 2 * FLUSH_SIZE;
  std::size_t used() const { return static_cast<std::size_t>(at_ - bytes_.get()); }
  std::size_t room() const { return SIZE - START_ROOM - used(); }
  bool write_all(const char* at, std::size_t left) const {
    while (left > 0) {
      const ssize_t put = ::write(fd_, at, left);
      if (put <= 0) return false;
      at += put;
      left -= static_cast<std::size_t>(put);
    }
    return true;
  }

  int fd_;
  std::unique_ptr<char[]> bytes_;
  char* at_;
};

// The input, read through one buffer, line by line and up to a NUL.
class Input {
 public:
  explicit Input(int fd) : fd_(fd), room_(FLUSH_SIZE), bytes_(new char[room_]) {}

  // Brings the bytes up to the next NUL, the end of a message, into the
  // buffer, or all that the file has left; false where a read fails.
  bool hold_message() {
    for (;;) {
      nul_ = static_cast<const char*>(std::memchr(at_, '\0', left()));
      if (nul_ != nullptr || ended_) return true;
      const std::size_t kept = left();
      if (kept == room_) {
        std::unique_ptr<char[]> larger(new char[2 * room_]);
        std::memcpy(larger.get(), at_, kept);
        bytes_ = std::move(larger);
        room_ *= 2;
      } else {
        std::memmove(bytes_.get(), at_, kept);
      }
      at_ = bytes_.get();
      end_ = at_ + kept;
      const ssize_t got = ::read(fd_, bytes_.get() + kept, room_ - kept);
      if (got < 0) return false;
      ended_ = got == 0;
      end_ += got;
    }
  }
  // Up to a CR (or a NUL, which no header line of these packets holds).
  std::string_view line() { return take(pkt_line_stop(at_, left())); }
  // Up to the NUL that hold_message found.
  std::string_view text() { return take(nul_ ? static_cast<std::size_t>(nul_ - at_) : left()); }

 private:
  std::size_t left() const { return static_cast<std::size_t>(end_ - at_); }
  // The `size` bytes at the place, which moves behind them and their stop.
  std::string_view take(std::size_t size) {
    const std::string_view piece(at_, size);
    at_ = std::min(at_ + size + 1, end_);
    return piece;
  }

  int fd_;
  std::size_t room_;
  std::unique_ptr<char[]> bytes_;
  const char* at_ = bytes_.get();
  const char* end_ = at_;
  const char* nul_ = nullptr;
  bool ended_ = false;
};

std::string_view after_at(std::string_view text) {
  const std::size_t at = text.find('@');
  return at == std::string_view::npos ? text : text.substr(at + 1);
}

std::string_view before_at(std::string_view text) {
  return text.substr(0, std::min(text.find('@'), text.size()));
}

void put_pair(Output& out, const Address& address) {
  out.put(' ');
  out.put_number(address.net);
  out.put('/');
  out.put_number(address.node);
}

void put_full(Output& out, const Address& address) {
  out.put_number(address.zone);
  out.put(':');
  out.put_number(address.net);
  out.put('/');
  out.put_number(address.node);
}

bool same_pair(const Address& a, const Address& b) { return a.net == b.net && a.node == b.node; }

// "Thu  3 Sep 26 09:10" of "20260903091000".
void put_date(Output& out, std::string_view digits) {
  static constexpr const char* MONTHS[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  static constexpr const char* DAYS[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr int SHIFT[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  const auto two = [digits](std::size_t at) {
    return (digits[at] - '0') * 10 + digits[at + 1] - '0';
  };
  int year = two(0) * 100 + two(2);
  const int month = two(4);
  const int day = two(6);
  if (month < 3) --year;
  const int weekday = (year + year / 4 - year / 100 + year / 400 + SHIFT[month - 1] + day) % 7;
  out.put(DAYS[weekday]);
  out.put(' ');
  out.put(digits[6] == '0' ? ' ' : digits[6]);
  out.put(digits[7]);
  out.put(' ');
  out.put(MONTHS[month - 1]);
  out.put(' ');
  out.put(digits.substr(2, 2));
  out.put(' ');
  out.put(digits.substr(8, 2));
  out.put(':');
  out.put(digits.substr(10, 2));
  out.put('\0');
}

bool is_netmail_name(std::string_view name) {
  return name == "INTL" || name == "FMPT" || name == "TOPT";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: convert_floor IN OUT ADDRESS\n", stderr);
    return 2;
  }
  const int in = ::open(argv[1], O_RDONLY | O_CLOEXEC);
  const int out_fd = ::open(argv[2], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (in < 0 || out_fd < 0) {
    std::perror("convert_floor");
    return 1;
  }
  Input input(in);
  if (!input.hold_message()) {
    std::perror("convert_floor");
    return 1;
  }
  Output out(out_fd);
  input.line();  // 3ASCII
  const Address origin = parse_address(after_at(input.line()));
  const std::string_view to_line = input.line();
  const Address destination = parse_address(to_line.empty() ? argv[3] : after_at(to_line));
  const Address command_line = parse_address(argv[3]);
  input.line();  // the creator
  const std::string_view password = input.line();
  // Kept past the buffer's refills, as the header's other texts are not.
  const std::string packet_area(input.line());
  while (!input.line().empty()) {
  }

  out.put_u16(origin.node);
  out.put_u16(destination.node);
  out.put_u16(origin.point);
  out.put_u16(destination.point);
  out.put_field("", 8);
  out.put_u16(2);  // the sub-version
  out.put_u16(2);  // the packet type
  out.put_u16(origin.net);
  out.put_u16(destination.net);
  out.put_u16(0);  // the product code
  out.put_field(password, 8);
  out.put_u16(origin.zone);
  out.put_u16(destination.zone);
  out.put_field(origin.domain, 8);
  out.put_field(destination.domain, 8);
  out.put_field("", 4);

  for (;;) {
    if (!input.hold_message()) {
      std::perror("convert_floor");
      return 1;
    }
    const std::string_view from = input.line();
    if (from.empty()) break;
    const std::string_view to = input.line();
    const std::string_view subject = input.line();
    const std::string_view date = input.line();
    const std::string_view own_area = input.line();
    const std::string_view id = input.line();
    const std::string_view reply = input.line();
    std::string_view lines[16];
    std::size_t line_count = 0;
    bool is_private = false;
    for (std::string_view line = input.line(); !line.empty(); line = input.line()) {
      is_private = is_private || line == "PRIV";
      if (line_count < std::size(lines)) lines[line_count++] = line;
    }
    const std::string_view text = input.text();
    const std::string_view area = packet_area.empty() ? own_area : std::string_view(packet_area);

    const Address message_origin = parse_address(after_at(from));
    const Address message_destination = to.empty() ? destination : parse_address(after_at(to));
    out.put_u16(2);
    out.put_u16(message_origin.node);
    out.put_u16(message_destination.node);
    out.put_u16(message_origin.net);
    out.put_u16(message_destination.net);
    out.put_u16(is_private ? 1 : 0);
    out.put_u16(0);  // the cost
    put_date(out, date);
    const std::string_view to_name = to.empty() ? "All" : before_at(to);
    const std::string_view from_name = before_at(from);
    out.put(to_name.substr(0, USER_NAME_ROOM));
    out.put('\0');
    out.put(from_name.empty() ? "Sysop" : from_name.substr(0, USER_NAME_ROOM));
    out.put('\0');
    out.put(subject.substr(0, SUBJECT_ROOM));
    out.put('\0');
    if (!area.empty()) {
      out.put("AREA: ");
      out.put(area);
      out.put('\r');
    }
    out.put("\x01MSGID: ");
    out.put(id);
    out.put('\r');
    if (!reply.empty()) {
      out.put("\x01REPLY: ");
      out.put(reply);
      out.put('\r');
    }
    if (area.empty()) {
      out.put("\x01INTL ");
      put_full(out, message_destination);
      out.put(' ');
      put_full(out, message_origin);
      out.put('\r');
    }
    for (std::size_t i = 0; i < line_count; ++i) {
      const std::string_view line = lines[i];
      const std::size_t blank = line.find(' ');
      const std::string_view name = line.substr(0, std::min(blank, line.size()));
      out.put('\x01');
      out.put(name);
      if (blank != std::string_view::npos) {
        out.put(is_netmail_name(name) ? ' ' : ':');
        out.put(line.substr(blank + 1));
      }
      out.put('\r');
    }
    if (!out.put_text(text)) {
      std::perror("convert_floor");
      return 1;
    }
    if (!area.empty()) {
      out.put("\rSEEN-BY:");
      put_pair(out, message_origin);
      if (!same_pair(origin, message_origin)) put_pair(out, origin);
      if (to.empty()) {
        put_pair(out, destination);
      } else {
        put_pair(out, message_destination);
        if (!same_pair(destination, message_destination)) put_pair(out, destination);
      }
      if (!same_pair(command_line, destination) &&
          (to.empty() || !same_pair(command_line, message_destination)))
        put_pair(out, command_line);
      out.put('\r');
    }
    out.put('\0');
    if (!out.make_room()) {
      std::perror("convert_floor");
      return 1;
    }
  }
  out.put_field("", 2);
  if (!out.flush() || ::close(out_fd) != 0) {
    std::perror("convert_floor");
    return 1;
  }
  return 0;
}
