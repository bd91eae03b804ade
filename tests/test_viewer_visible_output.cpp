// The listing's visible form: control characters of a packet, in every
// field of a type 3 and of a type 2 packet, are shown as text on a
// terminal and with -v; into a file, and with --raw, every byte is
// written as the packet holds it.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "packet_files.h"
#include "run_on_terminal.h"
#include "run_program.h"
#include "type2_bytes.h"
#include "type3_bytes.h"

namespace {

const std::string LUMENO = LUMENO_PATH;

// Bytes that a terminal takes as commands: a title set by OSC 0 and BEL, a
// colour (CSI), a tab (kept), backspace, DEL, the C1 control CSI as a
// single byte, byte 1; then a UTF-8 character (kept) and U+009B, the C1
// CSI in UTF-8.
const std::string HOSTILE =
    "a\x1b]0;pwned\x07"
    "b\x1b[31mc\t\x08\x7f\x9b\x01\xc3\xa9\xc2\x9b";
// As cat -v shows control characters, and \xNN for C1 controls and bytes
// of no UTF-8 sequence, in a UTF-8 locale.
const std::string HOSTILE_UTF8 = "a^[]0;pwned^Gb^[[31mc\t^H^?\\x9B^A\xc3\xa9\\xC2\\x9B";
// In a locale of single bytes: 0x80 to 0x9F as \xNN, all others above as
// they are.
const std::string HOSTILE_BYTES = "a^[]0;pwned^Gb^[[31mc\t^H^?\\x9B^A\xc3\xa9\xc2\\x9B";

// An erase of the screen behind a date, and a domain with one.
const std::string ERASE = "\x1b[2J";
const std::string ERASE_SHOWN = "^[[2J";
const std::string DOMAIN = "t\x1b[2J\x7f";
const std::string DOMAIN_SHOWN = "t^[[2J^?";

// The listing with each placeholder replaced: <H> by the hostile bytes,
// <E> by the erase, <D> by the domain, <A> by byte 1, each as `form`
// shows them.
enum class Form { raw, utf8, bytes };

std::string shown(std::string listing, Form form) {
  const std::vector<std::pair<std::string, std::string>> places = {
      {"<H>", form == Form::raw    ? HOSTILE
              : form == Form::utf8 ? HOSTILE_UTF8
                                   : HOSTILE_BYTES},
      {"<E>", form == Form::raw ? ERASE : ERASE_SHOWN},
      {"<D>", form == Form::raw ? DOMAIN : DOMAIN_SHOWN},
      {"<A>", form == Form::raw ? "\x01" : "^A"}};
  for (const auto& [place, bytes] : places)
    for (std::size_t at = listing.find(place); at != std::string::npos;
         at = listing.find(place, at + bytes.size()))
      listing.replace(at, place.size(), bytes);
  return listing;
}

const std::string TYPE3_PACKET =
    type3::header({.from = HOSTILE + "@testnet#2:250/1",
                   .creator = "Gen " + HOSTILE,
                   .extensions = {"X" + HOSTILE + " " + HOSTILE}}) +
    type3::message({.from = HOSTILE + "@testnet#2:250/10",
                    .to = HOSTILE + "@testnet#2:250/20",
                    .subject = HOSTILE,
                    .date = "19910315123045" + ERASE,
                    .area = HOSTILE,
                    .id = HOSTILE,
                    .ref = HOSTILE,
                    .extensions = {"N" + HOSTILE + " " + HOSTILE},
                    .text = "Hi " + HOSTILE + "\r\x01PATH: 250/10\rtab\there\nlf\r"});

const std::string TYPE3_LISTING =
    "\n\n ** Packet \"p\":\nFrom: <H>@testnet#2:250/1\nTo:  testnet#2:250/20\n"
    "Creator: Gen <H>\n\nX<H> <H>"
    "\n\n ** Message #1:\n\nFrom: <H>@testnet#2:250/10\nTo:   <H>"
    "\nDate: 1991/03/15 12:30:45<E>\nSubj: <H>\nArea: <H>\nID:   <H>\nRef:  <H>\n"
    "\nN<H> <H>\nHi <H>\n<A>PATH: 250/10\ntab\there\nlf\n"
    "\n\n\n ** \"Processed\" 1 msgs\n";

const std::string TYPE2_PACKET =
    type2::fsc0045_header({2, 250, 10, 0, DOMAIN}, {2, 250, 20, 0, DOMAIN}) +
    type2::packed({250, 10, 250, 20, ERASE, HOSTILE, HOSTILE, HOSTILE,
                   "AREA:" + HOSTILE + "\r\x01MSGID: " + HOSTILE + "\r\x01REPLY: " + HOSTILE +
                       "\r\x01N" + HOSTILE + ": " + HOSTILE + "\rHi " + HOSTILE + "\r\x01Via " +
                       HOSTILE + "\r",
                   0x0081}) +
    type2::END_MARKER;

const std::string TYPE2_LISTING =
    "\n\n ** Packet \"p\":\nFrom: <D>#2:250/10\nTo:  <D>#2:250/20\n"
    "Creator: FSC-0045 header, product code 0x00\n\nType 2.2"
    "\n\n ** Message #1:\n\nFrom: <H>@<D>#2:250/10\nTo:   <H>"
    "\nDate: <E>\nSubj: <H>\nAttr: Private KillSent\nArea: <H>\nID:   <H>\nRef:  <H>\n"
    "\nN<H> <H>\nHi <H>\n<A>Via <H>\n"
    "\n\n\n ** \"Processed\" 1 msgs\n";

struct Case {
  const char* name;
  bool on_terminal;
  std::vector<std::string> options;
  const char* locale;
  Form form;
};

// Into a file first: where the system gives no pseudo-terminal, the
// cases on one are skipped, the others done.
const Case CASES[] = {
    {"file", false, {}, "C.UTF-8", Form::raw},
    {"file, -v, UTF-8 locale", false, {"-v"}, "C.UTF-8", Form::utf8},
    {"file, --visible, C locale", false, {"--visible"}, "C", Form::bytes},
    {"file, --raw -v", false, {"--raw", "-v"}, "C", Form::bytes},
    {"terminal, UTF-8 locale", true, {}, "C.UTF-8", Form::utf8},
    {"terminal, C locale", true, {}, "C", Form::bytes},
    {"terminal, --raw", true, {"--raw"}, "C.UTF-8", Form::raw},
    {"terminal, -v --raw", true, {"-v", "--raw"}, "C.UTF-8", Form::raw},
};

void check_every_case(const std::string& packet, const std::string& listing) {
  TempDir dir;
  dir.write("p", packet);
  for (const Case& c : CASES) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> arguments = c.options;
    arguments.push_back("p");
    const std::vector<std::pair<std::string, std::string>> locale = {{"LC_ALL", c.locale}};
    std::string output;
    int status = -1;
    if (c.on_terminal) {
      const TerminalRun run = run_on_terminal(LUMENO, arguments, dir.path(), locale);
      if (!run.started) GTEST_SKIP() << "no pseudo-terminal to be had";
      output = run.output;
      status = run.exit_status;
    } else {
      const ProgramRun run =
          run_program(LUMENO, arguments, {.directory = dir.path(), .environment = locale});
      output = run.output;
      status = run.exit_status;
      EXPECT_EQ(run.errors, "");
    }
    EXPECT_EQ(status, 9);
    EXPECT_EQ(output, shown(listing, c.form));
  }
}

TEST(VisibleOutput, Type3PacketInEveryField) { check_every_case(TYPE3_PACKET, TYPE3_LISTING); }

TEST(VisibleOutput, Type2PacketInEveryField) { check_every_case(TYPE2_PACKET, TYPE2_LISTING); }

// The line breaking counts the packet's bytes: a line of 80 bytes holding
// control characters is one display line, whatever its visible form, and a
// UTF-8 character that a line's end divides is shown as its bytes.
TEST(VisibleOutput, LinesAreCutByThePacketsBytes) {
  // 80 bytes and 2 more; 79 bytes, a character of two and one more.
  const std::string text =
      std::string(70, 'x') + "\x1b[31m" + "12345yy\r" + std::string(79, 'w') + "\xc3\xa9w\r";
  TempDir dir;
  dir.write("p", type3::header({}) + type3::message({.text = text}));
  const ProgramRun run = run_program(
      LUMENO, {"-v", "p"}, {.directory = dir.path(), .environment = {{"LC_ALL", "C.UTF-8"}}});
  const std::string listed = run.output.substr(run.output.find("\n\n", 1 + run.output.find("ID:")));
  EXPECT_EQ(listed, "\n\n" + std::string(70, 'x') + "^[[31m12345\nyy\n" + std::string(79, 'w') +
                        "\\xC3\n\\xA9w\n\n\n\n ** \"Processed\" 1 msgs\n");
}

// The packet's name, as the command line gives it, is shown so too.
TEST(VisibleOutput, PacketNameToo) {
  TempDir dir;
  dir.write("p\x1b[1m", type3::header({}));
  const ProgramRun run = run_program(LUMENO, {"-v", "p\x1b[1m"}, {.directory = dir.path()});
  EXPECT_EQ(run.output.substr(0, 23), "\n\n ** Packet \"p^[[1m\":\n");
}

}  // namespace
