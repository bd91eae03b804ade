// The type 3 packet reader and the processing loop, on small packet files.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "header_room.h"
#include "message_count.h"
#include "packet_files.h"
#include "packet_loop.h"
#include "packet_reader.h"
#include "test_cases.h"
#include "type3_bytes.h"

namespace {

using table::PrintTo;

const std::string SIGNATURE = lines("3ASCII");
// A valid packet header: From, To, Creator, Password, Area, empty line.
const std::string PACKET_HEADER =
    SIGNATURE + lines("Sysop@testnet#2:250/10", "testnet#2:250/20", "Creator 1.0", "", "", "");

// A message header with the given Date line and an empty line behind it.
std::string message(const std::string& text, const std::string& date = "19900105083000") {
  return lines("Alice@testnet#2:250/10", "Bob@testnet#2:250/20", "Hello", date, "", "0001abcd", "",
               "") +
         text + std::string(1, '\0');
}

class PacketFile : public ::testing::Test {
 protected:
  FileHandle open(const std::string& bytes) {
    const std::string path = dir_.write("test.3kt", bytes);
    PacketStatus status = PS_OK;
    handle_ = pkt_open(NO_FILE, path.c_str(), &status);
    EXPECT_NE(handle_, NO_FILE);
    EXPECT_EQ(status, PS_OK);
    return handle_;
  }
  std::int64_t position() const { return host_tell(handle_); }
  // The records of `messages`, each read alone from a packet of its own
  // into a new record; then all of them are opened as one packet, to be
  // read one after another.
  std::vector<MessageHeaderPtr> read_alone_then_open_all(
      const std::vector<type3::Message>& messages) {
    std::vector<MessageHeaderPtr> alone;
    for (const type3::Message& m : messages) {
      PacketStatus status = PS_OK;
      open(type3::message(m));
      alone.push_back(pkt_read_msg_header(handle_, nullptr, &status));
      EXPECT_TRUE(alone.back());
      handle_ = pkt_close(handle_);
    }
    std::string bytes;
    for (const type3::Message& m : messages) bytes += type3::message(m);
    open(bytes);
    return alone;
  }
  void TearDown() override { handle_ = pkt_close(handle_); }

  TempDir dir_;
  FileHandle handle_ = NO_FILE;
};

// --- lines -------------------------------------------------------------

TEST_F(PacketFile, LinesEndAtCrAndKeepLineFeeds) {
  open("ab\rc\nd\r\rxyz");
  char buffer[LINE_READ_SIZE + 1];
  ASSERT_NE(pkt_read_line(buffer, LINE_READ_SIZE, handle_), nullptr);
  EXPECT_STREQ(buffer, "ab");
  EXPECT_EQ(position(), 3);
  ASSERT_NE(pkt_read_line(buffer, LINE_READ_SIZE, handle_), nullptr);
  EXPECT_STREQ(buffer, "c\nd");
  ASSERT_NE(pkt_read_line(buffer, LINE_READ_SIZE, handle_), nullptr);
  EXPECT_STREQ(buffer, "");
  ASSERT_NE(pkt_read_line(buffer, LINE_READ_SIZE, handle_), nullptr);
  EXPECT_STREQ(buffer, "xyz");
  EXPECT_EQ(position(), 11);
  EXPECT_EQ(pkt_read_line(buffer, LINE_READ_SIZE, handle_), nullptr);
  EXPECT_STREQ(buffer, "");
}

TEST_F(PacketFile, LongLinesAreCutAfter256Characters) {
  open(std::string(300, 'a') + "\r" + std::string(256, 'b') + "\rend\r");
  char buffer[LINE_READ_SIZE + 1];
  const std::vector<std::string> expected = {std::string(256, 'a'), std::string(44, 'a'),
                                             std::string(256, 'b'), "", "end"};
  for (const std::string& line : expected) {
    ASSERT_NE(pkt_read_line(buffer, LINE_READ_SIZE, handle_), nullptr);
    EXPECT_EQ(std::string(buffer), line);
  }
}

TEST_F(PacketFile, NulEndsLineButFileStaysBehindTheWholeRead) {
  open(std::string("ab\0cd\rrest", 10));
  char buffer[LINE_READ_SIZE + 1];
  ASSERT_NE(pkt_read_line(buffer, LINE_READ_SIZE, handle_), nullptr);
  EXPECT_STREQ(buffer, "ab");
  EXPECT_EQ(position(), 10);
}

// --- packet header -------------------------------------------------------

TEST_F(PacketFile, HeaderWithEmptyToAndPassword) {
  open(SIGNATURE + lines("Sysop@testnet#2:250/10", "", "Creator 1.0", "", "AREA1", ""));
  PacketStatus status = PS_OK;
  PacketHeaderPtr header = pkt_read_header(handle_, nullptr, &status);
  ASSERT_TRUE(header);
  EXPECT_EQ(status, PS_OK);
  EXPECT_EQ(header->from, "Sysop@testnet#2:250/10");
  EXPECT_FALSE(header->to);
  EXPECT_EQ(header->creator, "Creator 1.0");
  EXPECT_FALSE(header->password);
  EXPECT_EQ(header->area, "AREA1");
  EXPECT_FALSE(header->extensions);
}

struct HeaderCase {
  const char* name;
  std::string bytes;
  PacketStatus status;
};

class RejectedHeader : public PacketFile, public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(RejectedHeader, IsNotAccepted) {
  open(GetParam().bytes);
  PacketStatus status = PS_OK;
  EXPECT_FALSE(pkt_read_header(handle_, nullptr, &status));
  EXPECT_EQ(status, GetParam().status);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RejectedHeader,
    ::testing::Values(
        HeaderCase{"EmptyFile", "", PS_NOT_TYPE3},
        HeaderCase{"LowerCaseSignature", lines("3ascii", "a", "b", "c", "d", "e"), PS_NOT_TYPE3},
        HeaderCase{"TrailingSpace", lines("3ASCII ", "a", "b", "c", "d", "e"), PS_NOT_TYPE3},
        HeaderCase{"EmptyCreator", SIGNATURE + lines("f", "t", "", "", "a", ""), PS_BAD_PKT_HEADER},
        HeaderCase{"NoToNoArea", SIGNATURE + lines("f", "", "c", "p", "", ""), PS_BAD_PKT_HEADER},
        HeaderCase{"EndsBeforeArea", SIGNATURE + lines("f", "t", "c", "p"), PS_BAD_PKT_HEADER},
        HeaderCase{"SignatureOnly", SIGNATURE, PS_BAD_PKT_HEADER}),
    table::CaseName());

TEST_F(PacketFile, SignatureFollowedByLineFeedPasses) {
  open("3ASCII\r\nFrom\r\nTo\r\nCreator\r\n\r\n\r\n\r");
  PacketStatus status = PS_OK;
  PacketHeaderPtr header = pkt_read_header(handle_, nullptr, &status);
  ASSERT_TRUE(header);
  EXPECT_EQ(header->from, "\nFrom");
  EXPECT_EQ(header->password, "\n");  // a line that looks empty holds the LF
  EXPECT_TRUE(header->extensions);    // and so does the "empty" line
}

std::vector<std::pair<std::string, Text>> list_of(const ExtensionLine* line) {
  std::vector<std::pair<std::string, Text>> list;
  for (; line != nullptr; line = line->next.get()) list.emplace_back(line->name, line->value);
  return list;
}

TEST_F(PacketFile, AdditionalLinesAreSplitAndFiltered) {
  open(SIGNATURE +
       lines("f", "t", "c", "", "", "NAME", "SECOND  inner value  ", "TAB\tvalue", "X-Dropped yes",
             "x-dropped too", "LAST ", "") +
       message("text"));
  PacketStatus status = PS_OK;
  PacketHeaderPtr header = pkt_read_header(handle_, nullptr, &status);
  ASSERT_TRUE(header);
  const std::vector<std::pair<std::string, Text>> expected = {{"NAME", std::nullopt},
                                                              {"SECOND", "inner value  "},
                                                              {"TAB\tvalue", std::nullopt},
                                                              {"LAST", std::nullopt}};
  EXPECT_EQ(list_of(header->extensions.get()), expected);
  // The message behind the header is read next.
  MessageHeaderPtr next = pkt_read_msg_header(handle_, nullptr, &status);
  ASSERT_TRUE(next);
  EXPECT_EQ(status, PS_OK);
}

TEST_F(PacketFile, LineBeginningWithSpaceEndsAdditionalLines) {
  open(SIGNATURE + lines("f", "t", "c", "", "", "ONE", " blank first", "TWO", ""));
  PacketStatus status = PS_OK;
  PacketHeaderPtr header = pkt_read_header(handle_, nullptr, &status);
  ASSERT_TRUE(header);
  EXPECT_EQ(list_of(header->extensions.get()),
            (std::vector<std::pair<std::string, Text>>{{"ONE", std::nullopt}}));
  char buffer[LINE_READ_SIZE + 1];
  ASSERT_NE(pkt_read_line(buffer, LINE_READ_SIZE, handle_), nullptr);
  EXPECT_STREQ(buffer, "TWO");
}

TEST_F(PacketFile, ManyAdditionalLinesKeepFileOrder) {
  std::string bytes = SIGNATURE + lines("f", "t", "c", "", "");
  for (int i = 0; i < 5; ++i) bytes += lines("L" + std::to_string(i) + " v");
  open(bytes + lines(""));
  PacketStatus status = PS_OK;
  PacketHeaderPtr header = pkt_read_header(handle_, nullptr, &status);
  ASSERT_TRUE(header);
  const auto list = list_of(header->extensions.get());
  ASSERT_EQ(list.size(), 5u);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(list[static_cast<std::size_t>(i)].first, "L" + std::to_string(i));
}

// --- message headers ---------------------------------------------------

TEST_F(PacketFile, MessageHeaderFields) {
  open(lines("From", "", "Subj", "19900105083000", "AREA", " 12ab", "REF", "PRIV", "") + "x" +
       std::string(1, '\0'));
  PacketStatus status = PS_OK;
  MessageHeaderPtr header = pkt_read_msg_header(handle_, nullptr, &status);
  ASSERT_TRUE(header);
  EXPECT_EQ(status, PS_OK);
  EXPECT_EQ(header->from, "From");
  EXPECT_FALSE(header->to);
  EXPECT_EQ(header->subject, "Subj");
  EXPECT_EQ(header->date, "19900105083000");
  EXPECT_EQ(header->area, "AREA");
  EXPECT_EQ(header->id, " 12ab");
  EXPECT_EQ(header->ref, "REF");
  ASSERT_TRUE(header->extensions);
  EXPECT_EQ(header->extensions->name, "PRIV");
  char buffer[TEXT_CHUNK_SIZE + 1];
  EXPECT_EQ(pkt_read_text(handle_, buffer, TEXT_CHUNK_SIZE, &status), 2);
}

TEST_F(PacketFile, EmptyFirstLineEndsThePacket) {
  open(lines("") + message("hidden"));
  PacketStatus status = PS_OK;
  EXPECT_FALSE(pkt_read_msg_header(handle_, nullptr, &status));
  EXPECT_EQ(status, PS_END_OF_PKT);
}

TEST_F(PacketFile, EndOfFileInsideMessageHeader) {
  open(lines("From", "To", "Subj"));
  PacketStatus status = PS_OK;
  EXPECT_FALSE(pkt_read_msg_header(handle_, nullptr, &status));
  EXPECT_EQ(status, PS_END_OF_PKT);
}

// A header's lines as pkt_read_line reads them one by one, each with the
// file's position behind it: the model of what pkt_read_msg_header must
// store, and of where it must leave the file.
struct LineByLine {
  std::vector<std::string> lines;
  std::vector<std::int64_t> ends;
};

LineByLine read_line_by_line(FileHandle handle) {
  LineByLine read;
  char buffer[LINE_READ_SIZE + 1];
  while (pkt_read_line(buffer, LINE_READ_SIZE, handle) != nullptr) {
    read.lines.emplace_back(buffer);
    read.ends.push_back(host_tell(handle));
    if (read.lines.size() > 7 && read.lines.back().empty()) break;
  }
  return read;
}

Text text_of(const std::string& line) { return line.empty() ? Text() : Text(line); }

// Headers of many lines, long ones among them, placed across the end of the
// reader's window, close to the end of the file and cut by it: the record
// holds what reading line by line gives, and the file stands where that
// leaves it.
TEST_F(PacketFile, HeaderLinesAreThoseOfLineByLineReading) {
  for (const std::size_t lead : {0u, 150u, 3700u, 3839u, 3840u, 3841u, 3990u}) {
    // Bytes behind the header, or (negative) bytes cut off its end.
    for (const int tail : {0, 1, 255, 256, 5000, -1, -2, -200, -700}) {
      SCOPED_TRACE("lead " + std::to_string(lead) + ", tail " + std::to_string(tail));
      std::string header = lines("From", "To", "", "19900105083000", "", "id 1", "");
      // Lines of 100 bytes with their CRs, then one of the rest, so that
      // the long lines behind them lie elsewhere in the window each time.
      for (std::size_t i = 0; i < lead / 100; ++i) header += lines("P" + std::string(98, 'p'));
      header += lines("R" + std::string(lead % 100, 'r'));
      // Lengths up to a line's reach, which the longest fill with their CR
      // (a longer line damages the header: see LongHeaderLines), then the
      // empty line that ends the header.
      for (const std::size_t length : {3u, 255u, 254u, 200u, 20u, 1u, 128u, 255u, 255u}) {
        std::string line = "N" + std::to_string(length) + " v";
        line.resize(length, 'x');
        header += lines(line);
      }
      header += lines("");
      std::string bytes = header;
      if (tail >= 0)
        bytes += std::string(static_cast<std::size_t>(tail), 't');
      else
        bytes.resize(bytes.size() - static_cast<std::size_t>(-tail));
      open(bytes);
      PacketStatus status = PS_OK;
      MessageHeaderPtr record = pkt_read_msg_header(handle_, nullptr, &status);
      const std::int64_t after = position();
      handle_ = pkt_close(handle_);

      open(bytes);
      const LineByLine model = read_line_by_line(handle_);
      ASSERT_GE(model.lines.size(), 8u);
      ASSERT_TRUE(record);
      EXPECT_EQ(status, PS_OK);
      EXPECT_EQ(record->from, text_of(model.lines[0]));
      EXPECT_EQ(record->to, text_of(model.lines[1]));
      EXPECT_EQ(record->subject, text_of(model.lines[2]));
      EXPECT_EQ(record->date, text_of(model.lines[3]));
      EXPECT_EQ(record->area, text_of(model.lines[4]));
      EXPECT_EQ(record->id, text_of(model.lines[5]));
      EXPECT_EQ(record->ref, text_of(model.lines[6]));
      // The additional lines run up to the empty line. Every line built here
      // has at most one blank, after its name: the record gives each line
      // back as its name and, behind a blank, its value (a line that ends in
      // its blank has none).
      std::size_t last = 7;
      while (last < model.lines.size() && !model.lines[last].empty()) ++last;
      std::vector<std::string> expected(model.lines.begin() + 7,
                                        model.lines.begin() + static_cast<std::ptrdiff_t>(last));
      for (std::string& line : expected)
        if (line.ends_with(' ')) line.pop_back();
      std::vector<std::string> given;
      for (const auto& [name, value] : list_of(record->extensions.get())) {
        EXPECT_EQ(name.find(' '), std::string::npos) << name;
        given.push_back(value ? name + " " + *value : name);
      }
      EXPECT_EQ(given, expected);
      // Behind the line that ended the list, or at the end of the file.
      EXPECT_EQ(after, last < model.ends.size() ? model.ends[last] : model.ends.back());
      handle_ = pkt_close(handle_);
    }
  }
}

// The record handed back is refilled: nothing of the message before it
// stays, neither texts nor additional lines.
TEST_F(PacketFile, ReusedRecordKeepsNothingOfThePreviousMessage) {
  open(lines("Alice@testnet#2:250/10 with a long name", "Bob@testnet#2:250/20 also long",
             "A subject longer than fifteen", "19900105083000", "AREA", "id 1", "REF 1", "ONE 1",
             "TWO 2", "THREE 3", "") +
       std::string("first") + '\0' +
       lines("Carol", "", "", "19900105083001", "", "id 2", "", "ONE", "") + "second" + '\0');
  PacketStatus status = PS_OK;
  MessageHeaderPtr record = pkt_read_msg_header(handle_, nullptr, &status);
  ASSERT_TRUE(record);
  char buffer[TEXT_CHUNK_SIZE + 1];
  EXPECT_EQ(pkt_read_text(handle_, buffer, TEXT_CHUNK_SIZE, &status), 6);
  record = pkt_read_msg_header(handle_, std::move(record), &status);
  ASSERT_TRUE(record);
  EXPECT_EQ(status, PS_OK);
  EXPECT_EQ(record->from, "Carol");
  EXPECT_FALSE(record->to);
  EXPECT_FALSE(record->subject);
  EXPECT_EQ(record->date, "19900105083001");
  EXPECT_FALSE(record->area);
  EXPECT_EQ(record->id, "id 2");
  EXPECT_FALSE(record->ref);
  EXPECT_EQ(list_of(record->extensions.get()),
            (std::vector<std::pair<std::string, Text>>{{"ONE", std::nullopt}}));
  record = pkt_read_msg_header(handle_, std::move(record), &status);
  EXPECT_FALSE(record);
}

// The room that the loop keeps from one header to the next changes no
// record: messages with and without To and Ref lines, with long and short
// texts and with more and fewer additional lines, read one after another
// through one room, give each the record it gives read alone.
TEST_F(PacketFile, KeptRoomGivesTheRecordsOfHeadersReadAlone) {
  const std::string long_text(40, 'l');
  std::vector<type3::Message> messages;
  for (int i = 0; i < 24; ++i) {
    type3::Message m;
    m.from = i % 3 == 0 ? "A@testnet#2:250/1"
                        : "Somebody with a long name@testnet#2:250/" + std::to_string(i);
    m.to = i % 2 == 0 ? "" : (i % 4 == 1 ? "Bob" : long_text + std::to_string(i));
    m.subject = i % 5 == 0 ? "" : "Subject " + std::string(static_cast<std::size_t>(i), 's');
    m.area = i % 3 == 1 ? "AREA" : "";
    m.id = "testnet#2:250/" + std::to_string(i) + " 0000abcd";
    m.ref = i % 3 == 2 ? long_text : "";
    for (int j = 0; j < (i * 7) % 5; ++j)
      m.extensions.push_back("NAME" + std::to_string(j) + (j % 2 == 0 ? " " + long_text : ""));
    messages.push_back(m);
  }
  // One input is open at a time.
  const std::vector<MessageHeaderPtr> expected = read_alone_then_open_all(messages);
  ASSERT_FALSE(HasFailure());
  HeaderRoom room;
  MessageHeaderPtr record;
  char buffer[TEXT_CHUNK_SIZE + 1];
  for (std::size_t i = 0; i < messages.size(); ++i) {
    SCOPED_TRACE("message " + std::to_string(i + 1));
    PacketStatus status = PS_OK;
    record = pkt_read_msg_header_in(handle_, std::move(record), room, &status, nullptr);
    ASSERT_TRUE(record);
    ASSERT_GT(pkt_read_text(handle_, buffer, TEXT_CHUNK_SIZE, &status), 0);
    const MessageHeader& alone = *expected[i];
    EXPECT_EQ(record->from, alone.from);
    EXPECT_EQ(record->to, alone.to);
    EXPECT_EQ(record->subject, alone.subject);
    EXPECT_EQ(record->date, alone.date);
    EXPECT_EQ(record->area, alone.area);
    EXPECT_EQ(record->id, alone.id);
    EXPECT_EQ(record->ref, alone.ref);
    EXPECT_EQ(list_of(record->extensions.get()), list_of(alone.extensions.get()));
  }
}

// The first chunk of a text read with its header is the chunk that
// pkt_read_text gives behind the header read alone: for texts whose NUL
// lies within the bytes that held the header, behind them, beyond a whole
// chunk, and for a last message whose NUL the file lacks.
TEST_F(PacketFile, FirstChunkReadWithTheHeaderIsTheOneReadAfterIt) {
  std::string bytes;
  for (const std::size_t length :
       {std::size_t{0}, std::size_t{5}, std::size_t{3700}, std::size_t{3900}, std::size_t{4095},
        std::size_t{4096}, std::size_t{9000}, std::size_t{17}})
    bytes += message(std::string(length, 't'));
  bytes += message("no NUL behind this one");
  bytes.pop_back();
  // Each message's chunks, the status and the position behind each.
  struct Chunk {
    std::string bytes;
    PacketStatus status;
    std::int64_t position;
    bool operator==(const Chunk&) const = default;
  };
  const auto read_all = [&](bool with_header) {
    open(bytes);
    HeaderRoom room;
    MessageHeaderPtr record;
    std::vector<std::vector<Chunk>> read;
    char buffer[TEXT_CHUNK_SIZE + 1];
    for (;;) {
      PacketStatus status = PS_OK;
      std::int16_t length = 0;
      record = with_header
                   ? pkt_read_msg_start_in(handle_, std::move(record), room, buffer, &length,
                                           &status, nullptr)
                   : pkt_read_msg_header_in(handle_, std::move(record), room, &status, nullptr);
      if (!record) break;
      if (!with_header) length = pkt_read_text(handle_, buffer, TEXT_CHUNK_SIZE, &status);
      std::vector<Chunk> chunks;
      chunks.push_back(
          {std::string(buffer, static_cast<std::size_t>(std::max<std::int16_t>(length, 0))), status,
           position()});
      while (length == TEXT_CHUNK_SIZE && buffer[length - 1] != '\0') {
        length = pkt_read_text(handle_, buffer, TEXT_CHUNK_SIZE, &status);
        chunks.push_back(
            {std::string(buffer, static_cast<std::size_t>(std::max<std::int16_t>(length, 0))),
             status, position()});
      }
      read.push_back(chunks);
    }
    handle_ = pkt_close(handle_);
    return read;
  };
  const std::vector<std::vector<Chunk>> alone = read_all(false);
  ASSERT_EQ(alone.size(), 9U);
  EXPECT_EQ(alone[6].size(), 3U);  // 9000 bytes: two whole chunks and the rest
  EXPECT_EQ(alone[8].back().bytes, "no NUL behind this one");
  const std::vector<std::vector<Chunk>> together = read_all(true);
  ASSERT_EQ(together.size(), alone.size());
  for (std::size_t i = 0; i < alone.size(); ++i) {
    ASSERT_EQ(together[i].size(), alone[i].size()) << i;
    for (std::size_t j = 0; j < alone[i].size(); ++j) {
      EXPECT_EQ(together[i][j].bytes, alone[i][j].bytes) << i << " " << j;
      EXPECT_EQ(together[i][j].status, alone[i][j].status) << i << " " << j;
      EXPECT_EQ(together[i][j].position, alone[i][j].position) << i << " " << j;
    }
  }
}

// The bytes left behind a message read whole serve the next header only
// while the input holds them at its position: behind a message that the
// caller passed over itself, or a look far ahead that moved the input's
// window, the next header is the one at the position.
TEST_F(PacketFile, HeaderBehindWhatTheCallerReadIsTheOneAtThePosition) {
  std::string bytes;
  for (int i = 1; i <= 4; ++i) bytes += message("text " + std::to_string(i));
  // Longer than the input's first read, so that a look ahead moves the
  // bytes at the position to the start of the window.
  bytes += message(std::string(200000, 't'));
  open(bytes);
  HeaderRoom room;
  MessageHeaderPtr record;
  char buffer[TEXT_CHUNK_SIZE + 1];
  const auto next_text = [&]() {
    PacketStatus status = PS_OK;
    std::int16_t length = 0;
    record =
        pkt_read_msg_start_in(handle_, std::move(record), room, buffer, &length, &status, nullptr);
    return record && length > 0 ? std::string(buffer, static_cast<std::size_t>(length))
                                : std::string("(none)");
  };
  const auto one = static_cast<std::int64_t>(message("text 1").size());
  EXPECT_EQ(next_text(), std::string("text 1\0", 7));
  PacketStatus status = PS_OK;
  EXPECT_EQ(pkt_skip_message(handle_, &status), 2 * one);
  EXPECT_EQ(next_text(), std::string("text 3\0", 7));
  const char* ahead = nullptr;
  ASSERT_EQ(host_peek(handle_, 65536, &ahead), 65536);
  EXPECT_EQ(next_text(), std::string("text 4\0", 7));
  EXPECT_EQ(position(), 4 * one);
  EXPECT_EQ(next_text(), std::string(TEXT_CHUNK_SIZE, 't'));
}

// Additional lines like the ones the room's elements held before, and
// ones that differ from them by a byte, a blank or a tab, read through one
// room, give each header the lines it gives read alone.
TEST_F(PacketFile, LinesLikeTheElementsHeldBeforeGiveTheirOwnRecords) {
  const std::vector<std::vector<std::string>> lists = {
      {"TZUTC 0100"},
      {"TZUTC 0100"},
      {"TZUTC  0100", "PRIV", "FLAGS DIR"},
      {"TZUTC 0101", "PRIV ", "FLAGS DIR"},
      {"TZUTCX 0100", "PRIV x", "FLAGS\tDIR"},
      {"TZUTC", "PRIV x", "FLAGS DIR IMM"},
      {"TZUTC 0100", "X-PRIV x", "FLAGS DIR"},
      {"TZUTC 0100 1", "FLAGS DI"},
      {"TZUTC 0100"},
      {"TZUTC\t0100", "PRIV x", "FLAGS DIR"},
      {"TZUTC 0100", " FLAGS DIR", "PRIV x"},
      {"T 0", "TZUTC 0100", "FLAGS DIR"},
  };
  std::vector<type3::Message> messages;
  for (const std::vector<std::string>& list : lists) {
    type3::Message m;
    m.from = "A@testnet#2:250/1";
    m.id = "testnet#2:250/1 0000abcd";
    m.extensions = list;
    messages.push_back(m);
  }
  const std::vector<MessageHeaderPtr> expected = read_alone_then_open_all(messages);
  ASSERT_FALSE(HasFailure());
  HeaderRoom room;
  MessageHeaderPtr record;
  char buffer[TEXT_CHUNK_SIZE + 1];
  for (std::size_t i = 0; i < messages.size(); ++i) {
    SCOPED_TRACE("message " + std::to_string(i + 1));
    PacketStatus status = PS_OK;
    std::int16_t length = 0;
    record =
        pkt_read_msg_start_in(handle_, std::move(record), room, buffer, &length, &status, nullptr);
    ASSERT_TRUE(record);
    ASSERT_GT(length, 0);
    EXPECT_EQ(list_of(record->extensions.get()), list_of(expected[i]->extensions.get()));
  }
  // The lines as read alone, worked out from the lines themselves.
  EXPECT_EQ(list_of(expected[2]->extensions.get()),
            (std::vector<std::pair<std::string, Text>>{
                {"TZUTC", "0100"}, {"PRIV", std::nullopt}, {"FLAGS", "DIR"}}));
  EXPECT_EQ(list_of(expected[4]->extensions.get()),
            (std::vector<std::pair<std::string, Text>>{
                {"TZUTCX", "0100"}, {"PRIV", "x"}, {"FLAGS\tDIR", std::nullopt}}));
  EXPECT_EQ(list_of(expected[9]->extensions.get()),
            (std::vector<std::pair<std::string, Text>>{
                {"TZUTC\t0100", std::nullopt}, {"PRIV", "x"}, {"FLAGS", "DIR"}}));
  EXPECT_EQ(list_of(expected[10]->extensions.get()),
            (std::vector<std::pair<std::string, Text>>{{"TZUTC", "0100"}}));
}

std::string damaged(int count) {
  std::string bytes;
  for (int i = 0; i < count; ++i) bytes += message("damaged " + std::to_string(i), "");
  return bytes;
}

TEST_F(PacketFile, FifteenDamagedMessagesAreSteppedOver) {
  open(damaged(15) + message("good"));
  PacketStatus status = PS_OK;
  MessageHeaderPtr header = pkt_read_msg_header(handle_, nullptr, &status);
  ASSERT_TRUE(header);
  EXPECT_EQ(status, PS_OK);
  char buffer[TEXT_CHUNK_SIZE + 1];
  ASSERT_EQ(pkt_read_text(handle_, buffer, TEXT_CHUNK_SIZE, &status), 5);
  EXPECT_EQ(std::string(buffer, 4), "good");
}

TEST_F(PacketFile, SixteenthDamagedMessageStopsBehindItsNul) {
  const std::string bytes = damaged(16);
  open(bytes + message("good"));
  PacketStatus status = PS_OK;
  EXPECT_FALSE(pkt_read_msg_header(handle_, nullptr, &status));
  EXPECT_EQ(status, PS_BAD_MSG_HEADER);
  EXPECT_EQ(position(), static_cast<std::int64_t>(bytes.size()));
}

TEST_F(PacketFile, SkipRunsAcrossBlocks) {
  const std::string text(10000, 't');
  open(text + std::string(1, '\0') + "next");
  PacketStatus status = PS_OK;
  EXPECT_EQ(pkt_skip_message(handle_, &status), 10001);
  EXPECT_EQ(status, PS_OK);
  EXPECT_EQ(position(), 10001);
  EXPECT_EQ(pkt_skip_message(handle_, &status), -1);
  EXPECT_EQ(status, PS_END_OF_PKT);
}

// --- text chunks -------------------------------------------------------

TEST_F(PacketFile, ChunksEndAtTheNulOrTheBlock) {
  open(std::string(5000, 'a') + std::string(1, '\0') + "b" + std::string(1, '\0') + "tail");
  char buffer[TEXT_CHUNK_SIZE + 1];
  PacketStatus status = PS_READ_ERROR;
  const std::vector<std::pair<std::int16_t, std::int64_t>> expected = {
      {4096, 4096}, {905, 5001}, {2, 5003}, {4, 5007}, {0, 5007}};
  for (const auto& [length, where] : expected) {
    EXPECT_EQ(pkt_read_text(handle_, buffer, TEXT_CHUNK_SIZE, &status), length);
    EXPECT_EQ(status, PS_OK);
    EXPECT_EQ(position(), where);
  }
}

// --- the processing loop -------------------------------------------------

// Records what the hooks receive, through the loop's context pointer.
struct Recorder {
  std::vector<std::string> calls;
  std::vector<std::string> texts;
  int reject_message = 0;  // 1-based number of the message that the filter rejects
  int filtered = 0;
  std::int16_t start_result = 0;
};

Recorder& recorder(void* context) { return *static_cast<Recorder*>(context); }

std::int16_t record_packet_header(void* context, const char*, const PacketHeader* header,
                                  PacketStatus* status) {
  recorder(context).calls.push_back("header " + header->creator.value_or("?"));
  *status = PS_OK;
  return 0;
}

std::int16_t record_filter(void* context, const MessageHeader* header, PacketStatus* status) {
  Recorder& r = recorder(context);
  r.calls.push_back("filter " + header->subject.value_or(""));
  *status = PS_OK;
  return ++r.filtered == r.reject_message ? 1 : 0;
}

std::int16_t record_start(void* context, const PacketHeader*, const MessageHeader*, char* text,
                          std::int16_t length, PacketStatus* status) {
  Recorder& r = recorder(context);
  r.calls.push_back("start " + std::to_string(length));
  r.texts.emplace_back(text, static_cast<std::size_t>(length));
  *status = r.start_result;
  return r.start_result;
}

std::int16_t record_text(void* context, const PacketHeader*, const MessageHeader*, char* text,
                         std::int16_t length, PacketStatus* status) {
  Recorder& r = recorder(context);
  r.calls.push_back("text " + std::to_string(length));
  r.texts.back().append(text, static_cast<std::size_t>(length));
  *status = PS_OK;
  return 0;
}

void record_end(void* context, const PacketHeader*, const MessageHeader*) {
  recorder(context).calls.push_back("end");
}

constexpr PacketHooks RECORDING_HOOKS{record_packet_header, record_filter, record_start,
                                      record_text, record_end};

class Loop : public ::testing::Test {
 protected:
  std::int32_t run(const std::string& bytes, const PacketHooks& hooks = RECORDING_HOOKS) {
    const std::string path = dir_.write("loop.3kt", bytes);
    return pkt_process_with(hooks, &recorder_, path.c_str(), &status_);
  }
  std::string subject_message(const std::string& subject, const std::string& text) {
    return lines("Alice@testnet#2:250/10", "", subject, "19900105083000", "", "1", "", "") + text +
           std::string(1, '\0');
  }

  TempDir dir_;
  Recorder recorder_;
  PacketStatus status_ = PS_OK;
};

TEST_F(Loop, MissingFileCallsNoHook) {
  EXPECT_EQ(pkt_process_with(RECORDING_HOOKS, &recorder_, "/nonexistent/packet.3kt", &status_), 0);
  EXPECT_EQ(status_, PS_OPEN_ERROR);
  EXPECT_TRUE(recorder_.calls.empty());
}

TEST_F(Loop, EmptyFileIsNotType3) {
  EXPECT_EQ(run(""), 0);
  EXPECT_EQ(status_, PS_NOT_TYPE3);
  EXPECT_TRUE(recorder_.calls.empty());
}

TEST_F(Loop, HeaderOnlyPacket) {
  EXPECT_EQ(run(PACKET_HEADER), 0);
  EXPECT_EQ(status_, PS_END_OF_PKT);
  EXPECT_EQ(recorder_.calls, std::vector<std::string>{"header Creator 1.0"});
}

TEST_F(Loop, ChunkLengthsOfThreeMessages) {
  const std::string long_text(5000, 'z');
  EXPECT_EQ(run(PACKET_HEADER + subject_message("a", std::string(10, 'x')) +
                subject_message("b", "") + subject_message("c", long_text)),
            3);
  EXPECT_EQ(status_, PS_END_OF_PKT);
  EXPECT_EQ(recorder_.calls, (std::vector<std::string>{
                                 "header Creator 1.0", "filter a", "start 11", "end", "filter b",
                                 "start 1", "end", "filter c", "start 4096", "text 905", "end"}));
  EXPECT_EQ(recorder_.texts[2], long_text + std::string(1, '\0'));
}

TEST_F(Loop, TextsAroundTheChunkSize) {
  EXPECT_EQ(run(PACKET_HEADER + subject_message("short", std::string(4095, 'x')) +
                subject_message("exact", std::string(4096, 'y'))),
            2);
  EXPECT_EQ(recorder_.calls,
            (std::vector<std::string>{"header Creator 1.0", "filter short", "start 4096", "end",
                                      "filter exact", "start 4096", "text 1", "end"}));
}

TEST_F(Loop, LastTextWithoutNulIsDeliveredWhole) {
  const std::string text(4100, 'q');
  const std::string bytes = PACKET_HEADER + subject_message("a", "") +
                            lines("B@x#1:1/1", "", "last", "19900105083000", "", "2", "", "") +
                            text;
  EXPECT_EQ(run(bytes), 2);
  EXPECT_EQ(status_, PS_END_OF_PKT);
  EXPECT_EQ(recorder_.texts[1], text);
  EXPECT_EQ(recorder_.calls.back(), "end");
  EXPECT_EQ(recorder_.calls[recorder_.calls.size() - 2], "text 4");
}

TEST_F(Loop, HeaderAtTheVeryEndIsOnlyFiltered) {
  EXPECT_EQ(run(PACKET_HEADER + subject_message("a", "t") +
                lines("B@x#1:1/1", "", "last", "19900105083000", "", "2", "", "")),
            1);
  EXPECT_EQ(status_, PS_END_OF_PKT);
  EXPECT_EQ(recorder_.calls, (std::vector<std::string>{"header Creator 1.0", "filter a", "start 2",
                                                       "end", "filter last"}));
}

TEST_F(Loop, DamagedMessageBetweenGoodOnes) {
  const std::string bad =
      lines("Alice@x#1:1/1", "", "bad", "", "", "1", "", "") + "text" + std::string(1, '\0');
  EXPECT_EQ(run(PACKET_HEADER + subject_message("a", "1") + bad + subject_message("c", "3")), 2);
  EXPECT_EQ(status_, PS_END_OF_PKT);
  EXPECT_EQ(recorder_.calls, (std::vector<std::string>{"header Creator 1.0", "filter a", "start 2",
                                                       "end", "filter c", "start 2", "end"}));
}

TEST_F(Loop, SixteenDamagedMessagesStopTheProcessing) {
  EXPECT_EQ(
      run(PACKET_HEADER + subject_message("a", "1") + damaged(16) + subject_message("late", "2")),
      1);
  EXPECT_EQ(status_, PS_BAD_MSG_HEADER);
}

TEST_F(Loop, FifteenDamagedMessagesDoNot) {
  EXPECT_EQ(run(PACKET_HEADER + damaged(15) + subject_message("late", "2")), 1);
  EXPECT_EQ(status_, PS_END_OF_PKT);
}

TEST_F(Loop, EmptyLineEndsThePacket) {
  EXPECT_EQ(
      run(PACKET_HEADER + subject_message("a", "1") + lines("") + subject_message("never", "2")),
      1);
  EXPECT_EQ(status_, PS_END_OF_PKT);
}

TEST_F(Loop, RejectedShortMessageLeavesTheNextUntouched) {
  recorder_.reject_message = 1;
  EXPECT_EQ(run(PACKET_HEADER + subject_message("a", "short") + subject_message("b", "next")), 1);
  EXPECT_EQ(recorder_.calls, (std::vector<std::string>{"header Creator 1.0", "filter a", "filter b",
                                                       "start 5", "end"}));
  EXPECT_EQ(recorder_.texts[0], std::string("next") + '\0');
}

TEST_F(Loop, RejectedLongMessageIsSkipped) {
  recorder_.reject_message = 1;
  EXPECT_EQ(run(PACKET_HEADER + subject_message("a", std::string(9000, 'l')) +
                subject_message("b", "next")),
            1);
  EXPECT_EQ(recorder_.calls, (std::vector<std::string>{"header Creator 1.0", "filter a", "filter b",
                                                       "start 5", "end"}));
}

TEST_F(Loop, StartHookStopsTheProcessing) {
  recorder_.start_result = PS_BAD_PKT_HEADER;
  EXPECT_EQ(run(PACKET_HEADER + subject_message("a", std::string(5000, 'x')) +
                subject_message("b", "next")),
            1);
  EXPECT_EQ(status_, PS_BAD_PKT_HEADER);
  EXPECT_EQ(recorder_.calls,
            (std::vector<std::string>{"header Creator 1.0", "filter a", "start 4096"}));
}

TEST_F(Loop, NoEndHookIsCalledWhenNoneIsBound) {
  PacketHooks hooks = RECORDING_HOOKS;
  hooks.on_message_end = nullptr;
  EXPECT_EQ(run(PACKET_HEADER + subject_message("a", "1"), hooks), 1);
  EXPECT_EQ(recorder_.calls,
            (std::vector<std::string>{"header Creator 1.0", "filter a", "start 2"}));
}

// --- the error report ---------------------------------------------------

TEST(ErrorReport, KnownAndUnknownCodes) {
  struct Case {
    PacketStatus code;
    int error_number;
    const char* expected;
  };
  const Case cases[] = {
      {PS_READ_ERROR, 5, "\nERROR: Read error (errno = 5)\n"},
      {PS_NOT_TYPE3, 0, "\nERROR: Not a type 3 ASCII pkt (errno = 0)\n"},
      {10, 2, "\nERROR: Unknown (#10)\n"},
      {-1, 2, "\nERROR: Unknown (#-1)\n"},
  };
  for (const Case& c : cases) {
    ::testing::internal::CaptureStdout();
    errno = c.error_number;
    print_pkt_error(c.code);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.expected);
  }
}

}  // namespace

namespace {

// More than 2^31 messages cannot overflow a count: it stays at its largest.
TEST(MessageCount, StopsAtItsLargestValue) {
  std::int32_t count = std::numeric_limits<std::int32_t>::max() - 1;
  pkt_count_message(count);
  EXPECT_EQ(count, std::numeric_limits<std::int32_t>::max());
  pkt_count_message(count);
  EXPECT_EQ(count, std::numeric_limits<std::int32_t>::max());
}

}  // namespace
