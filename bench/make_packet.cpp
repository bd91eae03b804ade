// make_packet: writes large, realistic type 3 ASCII packets for benchmarks,
// the same bytes for the same seed.
//
//   make_packet mail   OUT [SEED] [BYTES]     texts of about 2 KiB, several areas
//   make_packet small  OUT [SEED] [MESSAGES]  texts of about 100 bytes
//   make_packet wrap   OUT [SEED] [BYTES]     long lines with runs of blanks
//   make_packet cp866  OUT [SEED] [BYTES]     conference mail in Russian, CP866,
//                                             each message with CHRS CP866 2
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// splitmix64: small, fast and the same on every host.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  unsigned below(unsigned limit) { return static_cast<unsigned>(next() % limit); }

 private:
  std::uint64_t state_;
};

constexpr std::string_view WORDS[] = {
    "the",      "packet",     "node",      "net",        "zone",    "mail",     "echo",   "area",
    "message",  "forward",    "store",     "toss",       "route",   "link",     "hub",    "point",
    "sysop",    "reply",      "origin",    "seen",       "by",      "and",      "of",     "to",
    "a",        "in",         "is",        "that",       "with",    "for",      "on",     "was",
    "network",  "modem",      "session",   "outbound",   "inbound", "schedule", "night",  "morning",
    "bulletin", "conference", "moderator", "subscriber", "welcome", "question", "answer", "thanks",
};

// Russian words, in UTF-8 here, written in CP866 (see cp866).
constexpr std::string_view RUSSIAN_WORDS[] = {
    "пакет",      "узел",      "сеть",      "зона",        "почта",     "эхо",       "область",
    "письмо",     "переслать", "хранить",   "маршрут",     "связь",     "хаб",       "поинт",
    "сисоп",      "ответ",     "и",         "в",           "на",        "что",       "с",
    "для",        "не",        "был",       "модем",       "сеанс",     "исходящая", "входящая",
    "ночью",      "утром",     "бюллетень", "конференция", "модератор", "подписчик", "добро",
    "пожаловать", "вопрос",    "спасибо",   "Москва",      "Ёлка",      "ещё",       "Привет,",
    "всем!",      "Фидонет",   "правила",   "сообщение.",  "щука",      "ЮЖНЫЙ",
};
constexpr std::string_view RUSSIAN_NAMES[] = {"Иван Петров",    "Ольга Смирнова", "Сергей Волков",
                                              "Анна Кузнецова", "Дмитрий Орлов",  "Елена Соколова"};
constexpr std::string_view RUSSIAN_AREAS[] = {"RU.GENERAL", "SU.SYSOP", "RU.FIDONET.TALK",
                                              "SU.HARDW.PC"};

// The CP866 bytes of `utf8`, which holds ASCII and the Russian letters
// alone (U+0401, U+0410 to U+044F, U+0451).
std::string cp866(std::string_view utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    if (lead < 0x80) {
      out += static_cast<char>(lead);
      continue;
    }
    const unsigned code = ((lead & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3Fu);
    unsigned byte = 0;
    if (code == 0x401)
      byte = 0xF0;
    else if (code == 0x451)
      byte = 0xF1;
    else if (code < 0x440)
      byte = code - 0x410 + 0x80;  // А to п: 0x80 to 0xAF
    else
      byte = code - 0x440 + 0xE0;  // р to я: 0xE0 to 0xEF
    out += static_cast<char>(byte);
  }
  return out;
}

constexpr std::string_view AREAS[] = {"GENERAL", "TESTAREA", "SYSOPS", "TECH", "CHAT", "NEWS"};
constexpr std::string_view NAMES[] = {"Alice Smith", "Bob Jones", "Carol Reed", "Dave Hill",
                                      "Erin Wood",   "Frank Lee", "Grace Kim",  "Hal North"};

class PacketWriter {
 public:
  PacketWriter(std::FILE* out, std::uint64_t seed) : out_(out), random_(seed) {}

  void header() {
    put("3ASCII\rSysop@testnet#2:250/10\rtestnet#2:250/20\rmake_packet 1.0\rPW\r\r"
        "PKTVERSION 3\r\r");
  }

  // One message whose text is `base` bytes and up to `spread` - 1 more, in
  // lines of about `line` characters (runs of up to `blank_run` blanks).
  void message(std::size_t base, unsigned spread, unsigned line, unsigned blank_run) {
    const std::size_t text_size = base + random_.below(spread);
    ++serial_;
    const bool netmail = random_.below(4) == 0;
    const std::string_view from = NAMES[random_.below(std::size(NAMES))];
    const std::string_view to = NAMES[random_.below(std::size(NAMES))];
    const unsigned node = 1 + random_.below(200);
    std::string head;
    head += from;
    head += "@testnet#2:250/" + std::to_string(node) + "\r";
    if (netmail || random_.below(2) == 0) {
      head += to;
      head += "@testnet#2:250/" + std::to_string(1 + random_.below(200));
    }
    head += "\rAbout the " + std::string(WORDS[random_.below(std::size(WORDS))]) + "\r";
    char date[32];
    std::snprintf(date, sizeof date, "20%02u%02u%02u%02u%02u%02u\r", 20 + random_.below(7),
                  1 + random_.below(12), 1 + random_.below(28), random_.below(24),
                  random_.below(60), random_.below(60));
    head += date;
    if (!netmail) head += AREAS[random_.below(std::size(AREAS))];
    char id[64];
    std::snprintf(id, sizeof id, "\rtestnet#2:250/%u %08lx\r", node,
                  static_cast<unsigned long>(serial_));
    head += id;
    if (random_.below(3) == 0) head += "testnet#2:250/1 0000abcd";
    head += "\r";
    if (netmail) head += "PRIV\rFLAGS DIR\r";
    head += "TZUTC 0100\r\r";
    put(head);
    text(text_size, line, blank_run);
    std::fputc('\0', out_);
    written_ += 1;
  }

  // One message of conference mail in Russian, its names, subject and
  // text in CP866, which its CHRS line names; its text of about 2 KiB in
  // lines of about 72 characters.
  void russian_message() {
    const std::size_t text_size = 1536 + random_.below(1025);
    ++serial_;
    const unsigned node = 1 + random_.below(200);
    std::string head = cp866(RUSSIAN_NAMES[random_.below(std::size(RUSSIAN_NAMES))]);
    head += "@fidonet#2:5020/" + std::to_string(node) + "\r";
    if (random_.below(2) == 0) {
      head += cp866(RUSSIAN_NAMES[random_.below(std::size(RUSSIAN_NAMES))]);
      head += "@fidonet#2:5020/" + std::to_string(1 + random_.below(200));
    }
    head += "\r" + cp866("Про ") + cp866(RUSSIAN_WORDS[random_.below(std::size(RUSSIAN_WORDS))]);
    char date[32];
    std::snprintf(date, sizeof date, "\r20%02u%02u%02u%02u%02u%02u\r", 20 + random_.below(7),
                  1 + random_.below(12), 1 + random_.below(28), random_.below(24),
                  random_.below(60), random_.below(60));
    head += date;
    head += RUSSIAN_AREAS[random_.below(std::size(RUSSIAN_AREAS))];
    char id[64];
    std::snprintf(id, sizeof id, "\rfidonet#2:5020/%u %08lx\r\r", node,
                  static_cast<unsigned long>(serial_));
    head += id;
    head += "CHRS CP866 2\rTZUTC 0300\r\r";
    put(head);
    std::string body;
    std::size_t column = 0;
    while (body.size() < text_size) {
      const std::string word = cp866(RUSSIAN_WORDS[random_.below(std::size(RUSSIAN_WORDS))]);
      if (column > 0) {
        body += ' ';
        ++column;
      }
      body += word;
      column += word.size();
      if (column >= 72) {
        body += '\r';
        column = 0;
      }
    }
    put(body);
    std::fputc('\0', out_);
    written_ += 1;
  }

  void end() { std::fputc('\r', out_); }
  std::uint64_t bytes() const { return bytes_ + written_; }

 private:
  void put(std::string_view s) {
    std::fwrite(s.data(), 1, s.size(), out_);
    bytes_ += s.size();
  }

  void text(std::size_t size, unsigned line, unsigned blank_run) {
    std::string body;
    std::size_t column = 0;
    while (body.size() < size) {
      const std::string_view word = WORDS[random_.below(std::size(WORDS))];
      if (column > 0) {
        const unsigned blanks = blank_run > 1 ? 1 + random_.below(blank_run) : 1;
        body.append(blanks, ' ');
        column += blanks;
      }
      body += word;
      column += word.size();
      if (column >= line) {
        body += '\r';
        column = 0;
      }
    }
    put(body);
  }

  std::FILE* out_;
  Random random_;
  std::uint64_t serial_ = 0;
  std::uint64_t bytes_ = 0;
  std::uint64_t written_ = 0;
};

int usage() {
  std::fputs("usage: make_packet mail|small|wrap|cp866 OUT [SEED] [BYTES or MESSAGES]\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  const std::string_view kind = argv[1];
  const std::uint64_t seed = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1;
  const std::uint64_t amount = argc > 4 ? std::strtoull(argv[4], nullptr, 10) : 0;
  std::FILE* out = std::fopen(argv[2], "wb");
  if (out == nullptr) {
    std::perror(argv[2]);
    return 1;
  }
  PacketWriter packet(out, seed);
  packet.header();
  if (kind == "mail") {
    const std::uint64_t limit = amount ? amount : 256ULL << 20;
    while (packet.bytes() < limit) packet.message(1536, 1025, 72, 1);
  } else if (kind == "small") {
    const std::uint64_t limit = amount ? amount : 1000000;
    for (std::uint64_t i = 0; i < limit; ++i) packet.message(80, 41, 72, 1);
  } else if (kind == "wrap") {
    const std::uint64_t limit = amount ? amount : 64ULL << 20;
    while (packet.bytes() < limit) packet.message(60000, 1, 1500, 6);
  } else if (kind == "cp866") {
    const std::uint64_t limit = amount ? amount : 16ULL << 20;
    while (packet.bytes() < limit) packet.russian_message();
  } else {
    std::fclose(out);
    return usage();
  }
  packet.end();
  if (std::fclose(out) != 0) {
    std::perror(argv[2]);
    return 1;
  }
  return 0;
}
