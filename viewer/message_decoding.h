// The decoding of a run's messages: each message's texts from the character
// set that it names, or from the one that --charset names, into the
// locale's, its text in display lines of 80 columns. What it lists is in
// the visible form of the locale, whatever the run's form, since what a
// decoder makes of a stranger's bytes is as untrusted as they are.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "charset_decoder.h"
#include "charset_names.h"
#include "column_layout.h"
#include "listing.h"
#include "packet_records.h"

class MessageDecoding {
 public:
  // Decodes into `target`, the character set of the locale
  // (nl_langinfo(CODESET)); `fallback`, where not nullptr, is the iconv
  // name of the character set for messages that name none that iconv
  // knows. Both are copied. No decoder is opened before a message needs
  // it. Throws std::bad_alloc when memory is exhausted.
  MessageDecoding(const char* target, const char* fallback);

  // Chooses the decoder of the message that begins: that of the character
  // set that its first CHRS or CODEPAGE line names, else the fallback's;
  // none where neither is known, and the message's bytes are then listed as
  // they stand.
  void begin_message(const MessageHeader& message) noexcept;

  // True where the message in hand is decoded.
  bool decodes() const noexcept { return current_ != nullptr; }

  // True once memory ran out for a decoder or a decoding: from then on
  // nothing is decoded, and nothing more is listed.
  bool failed() const noexcept { return failed_; }

  // The visible form of the locale decoded into, in which decoded texts
  // are shown.
  OutputForm form() const noexcept { return form_; }

  // Lists a header text of the message in hand, decoded as a whole, in the
  // visible form.
  void put_text(Listing& listing, std::string_view text) noexcept;

  // The decoding of a header text of the message in hand, as a whole, its
  // control characters as they are, to be shown in form(); valid until the
  // next call.
  std::string_view decoded_text(std::string_view text) noexcept;

  // Lists a chunk of the message's text (without the NUL that ends it) in
  // display lines.
  void list_text(Listing& listing, const char* bytes, std::size_t size) noexcept;

  // The message's text has ended: lists what is kept of it.
  void end_text(Listing& listing) noexcept;

 private:
  // A decoder, and the forms in which the layout shows the bytes of a
  // character set of single bytes that it decodes.
  struct Decoder {
    std::unique_ptr<CharsetDecoder> decoder;
    std::unique_ptr<ShownBytes> shown;
    std::unique_ptr<ByteForms> fields;  // as a header field shows them
  };

  // Opens a decoder from `from`, none where iconv does not know it, or
  // where memory is exhausted, which fails the decoding.
  Decoder open(const char* from) noexcept;
  // Makes `decoder` the one of the message in hand.
  void use(const Decoder& decoder) noexcept;

  char target_[CHARSET_NAME_ROOM] = {};
  char fallback_from_[CHARSET_NAME_ROOM] = {};  // empty where there is none
  bool fallback_tried_ = false;
  OutputForm form_;
  Decoder fallback_;
  // The decoders of the last NAMED_KEPT character sets that messages named,
  // kept for the messages behind them that name the same (a packet may name
  // some in turn, and the tables of one cost some 256 conversions to make);
  // none where iconv does not know that one.
  struct Named {
    char from[CHARSET_NAME_ROOM] = {};
    Decoder decoder;
    std::uint64_t last_used = 0;
  };
  static constexpr std::size_t NAMED_KEPT = 8;
  std::array<Named, NAMED_KEPT> named_;
  std::uint64_t uses_ = 0;
  CharsetDecoder* current_ = nullptr;
  const ShownBytes* current_shown_ = nullptr;
  const ByteForms* current_fields_ = nullptr;
  std::string decoded_;  // a text's decoding, its room kept over the run
  ColumnLayout layout_;
  bool failed_ = false;
};
