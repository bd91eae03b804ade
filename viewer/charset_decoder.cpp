// Texts decoded with iconv.
#include "charset_decoder.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <new>

#include "ascii_rules.h"
#include "byte_words.h"
#include "memory_probe.h"
#include "utf8_sequences.h"

namespace {

// True for the names of UTF-7 and its IMAP variant (UTF-7, UTF7,
// UTF-7-IMAP, in either case): iconv reads a name by its letters and
// digits alone.
bool is_utf7(const char* name) noexcept {
  char letters[16];
  std::size_t size = 0;
  for (const char* at = name; *at != '\0'; ++at) {
    const char c = pkt_ascii_lower(*at);
    if ((c < 'a' || c > 'z') && (c < '0' || c > '9')) continue;
    if (size == sizeof letters - 1) return false;
    letters[size++] = c;
  }
  letters[size] = '\0';
  return std::strcmp(letters, "utf7") == 0 || std::strcmp(letters, "utf7imap") == 0;
}

void put_hex(unsigned char byte, std::string& out) {
  char shown[HEX_BYTE_FORM_SIZE];
  pkt_put_hex_byte(shown, byte);
  out.append(shown, sizeof shown);
}

// The most bytes of UTF-8 converted into a target other than UTF-8 in one
// call of iconv.
constexpr std::size_t TARGET_SLICE = 16;

// The length of the UTF-8 sequence that `lead` begins, which iconv wrote.
std::size_t sequence_length(unsigned char lead) noexcept {
  if (lead < 0xC0) return 1;
  if (lead < 0xE0) return 2;
  return lead < 0xF0 ? 3 : 4;
}

// Converts the `left` bytes at `in` with `conversion`, a buffer at a time,
// moving both on: what each call of iconv writes goes to
// `written(bytes, size, from)`, `from` being the input the call began at,
// and where a call stops at a byte (EILSEQ, or EINVAL for a character that
// the input ends inside), `stopped(error)` takes it, moving `in` and `left`
// on behind what it takes. A call that runs out of room only goes on with
// the next buffer.
template <typename Written, typename Stopped>
void convert_all(iconv_t conversion, char*& in, std::size_t& left, Written written,
                 Stopped stopped) {
  while (left > 0) {
    char buffer[1024];
    char* at = buffer;
    std::size_t room = sizeof buffer;
    const char* const from = in;
    const std::size_t result = iconv(conversion, &in, &left, &at, &room);
    const int error = errno;
    written(buffer, static_cast<std::size_t>(at - buffer), from);
    if (result == static_cast<std::size_t>(-1) && error != E2BIG) stopped(error);
  }
}

// What iconv writes into `buffer` to bring `conversion` back to its initial
// shift state: the count of its bytes, or none where it cannot.
template <std::size_t N>
std::optional<std::size_t> write_initial_state(iconv_t conversion, char (&buffer)[N]) noexcept {
  char* at = buffer;
  std::size_t room = N;
  if (iconv(conversion, nullptr, nullptr, &at, &room) == static_cast<std::size_t>(-1))
    return std::nullopt;
  return static_cast<std::size_t>(at - buffer);
}

// The conversion that iconv_open gives, none where it fails (it then gives
// the handle whose bits are those of -1), with errno ENOMEM where memory
// ran out, whatever iconv_open called it. A conversion that did not open
// is tried once more, since the memory that its module needed may be back.
std::optional<iconv_t> open_conversion(const char* to, const char* from) noexcept {
  iconv_t handle = iconv_open(to, from);
  if (reinterpret_cast<std::intptr_t>(handle) == -1 && errno != ENOMEM)
    handle = iconv_open(to, from);
  if (reinterpret_cast<std::intptr_t>(handle) != -1) return handle;
  const int error = errno;
  errno = error == ENOMEM || pkt_memory_ran_out() ? ENOMEM : error;
  return std::nullopt;
}

}  // namespace

bool charset_is_utf8(const char* name) noexcept {
  const char* rest = name;
  for (const char c : {'u', 't', 'f'})
    if (pkt_ascii_lower(*rest++) != c) return false;
  if (*rest == '-') ++rest;
  return std::strcmp(rest, "8") == 0;
}

CharsetDecoder::CharsetDecoder(const char* from, const char* to, Conversion conversion) noexcept
    : resets_after_error_(is_utf7(from)) {
  if (!charset_is_utf8(to)) {
    from_utf8_ = open_conversion(to, "UTF-8");
    if (!from_utf8_) return;
  }
  to_utf8_ = open_conversion("UTF-8", from);
  if (!to_utf8_ || conversion == Conversion::by_iconv_alone) return;
  try {
    read_single_bytes();
  } catch (const std::bad_alloc&) {
    // Not open, as where iconv_open runs out of memory.
    iconv_close(*to_utf8_);
    to_utf8_.reset();
    errno = ENOMEM;
  }
}

bool CharsetDecoder::decode_alone(unsigned char byte, std::string& out) {
  // The state is the initial one: that of a new decoder, or of one that has
  // written the end of the byte before it (a byte that does not decode
  // leaves the state as it was).
  char input = static_cast<char>(byte);
  char* in = &input;
  std::size_t left = 1;
  char buffer[64];
  char* at = buffer;
  std::size_t room = sizeof buffer;
  if (iconv(*to_utf8_, &in, &left, &at, &room) == static_cast<std::size_t>(-1)) {
    // EINVAL: the start of a character of several bytes.
    if (errno != EILSEQ) return false;
    put_undecodable(byte, 0, out);
    return true;
  }
  // A byte that gives nothing is held back, or shifts a state.
  if (at == buffer) return false;
  char end[sizeof buffer];
  const std::optional<std::size_t> end_size = write_initial_state(*to_utf8_, end);
  if (!end_size || *end_size != 0) return false;
  put_utf8(buffer, static_cast<std::size_t>(at - buffer), 0, out);
  return true;
}

void CharsetDecoder::read_single_bytes() {
  auto forms = std::make_unique<ByteForms>();
  std::string one_by_one;
  one_by_one.reserve(std::size(forms->bytes) * ByteForms::ROOM);
  std::string form;
  form.reserve(ByteForms::ROOM * 4);
  const auto done = [this] {
    iconv(*to_utf8_, nullptr, nullptr, nullptr, nullptr);
    undecodable_ = 0;
    text_offset_ = 0;
    first_undecodable_.reset();
  };
  char all[256];
  for (std::size_t byte = 0; byte < std::size(all); ++byte) {
    form.clear();
    const std::uint64_t before = undecodable_;
    const auto value = static_cast<unsigned char>(byte);
    if (!decode_alone(value, form) ||
        !forms->set(value, form, static_cast<unsigned>(undecodable_ - before))) {
      done();
      return;
    }
    one_by_one += form;
    all[byte] = static_cast<char>(value);
  }
  // All of them in one text, decoded and ended as a text is.
  iconv(*to_utf8_, nullptr, nullptr, nullptr, nullptr);
  std::string together;
  together.reserve(one_by_one.size());
  convert(all, sizeof all, true, together);
  char end[64];
  const std::optional<std::size_t> end_size = write_initial_state(*to_utf8_, end);
  done();
  if (end_size == std::size_t{0} && together == one_by_one) byte_forms_ = std::move(forms);
}

CharsetDecoder::~CharsetDecoder() {
  if (to_utf8_) iconv_close(*to_utf8_);
  if (from_utf8_) iconv_close(*from_utf8_);
}

void CharsetDecoder::begin_text() noexcept {
  if (!text_ended_) return;
  text_ended_ = false;
  text_offset_ = 0;
  first_undecodable_.reset();
}

bool CharsetDecoder::decode(const char* bytes, std::size_t size, std::string& out) noexcept {
  begin_text();
  try {
    if (byte_forms_) {
      decode_by_table(bytes, size, out);
      return true;
    }
    if (carry_size_ == 0) {
      convert(bytes, size, false, out);
    } else {
      joined_.clear();
      joined_.append(carry_, carry_size_);
      joined_.append(bytes, size);
      text_offset_ -= carry_size_;
      carry_size_ = 0;
      convert(joined_.data(), joined_.size(), false, out);
    }
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool CharsetDecoder::finish(std::string& out) noexcept {
  begin_text();
  // A character set of single bytes keeps nothing, and has no state.
  if (byte_forms_) {
    text_ended_ = true;
    return true;
  }
  try {
    const std::size_t carried = carry_size_;
    carry_size_ = 0;
    text_offset_ -= carried;
    convert(carry_, carried, true, out);
    // Back to the initial shift state, writing what a stateful character
    // set asks for to return there.
    char end[64];
    if (const std::optional<std::size_t> end_size = write_initial_state(*to_utf8_, end))
      put_utf8(end, *end_size, text_offset_, out);
    iconv(*to_utf8_, nullptr, nullptr, nullptr, nullptr);
    text_ended_ = true;
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

void CharsetDecoder::decode_by_table(const char* bytes, std::size_t size, std::string& out) {
  const std::size_t start = out.size();
  out.resize(start + byte_forms_->room_for(size));
  const std::uint64_t before = undecodable_;
  const char* const end = byte_forms_->write(bytes, size, out.data() + start, undecodable_);
  out.resize(static_cast<std::size_t>(end - out.data()));
  if (undecodable_ != before && !first_undecodable_) {
    std::size_t i = 0;
    while (byte_forms_->undecodable[static_cast<unsigned char>(bytes[i])] == 0) ++i;
    first_undecodable_ = text_offset_ + i;
  }
  text_offset_ += size;
}

void CharsetDecoder::convert(const char* input, std::size_t size, bool last, std::string& out) {
  // iconv takes its input through a pointer to non-const, which it does
  // not write through.
  char* in = const_cast<char*>(input);
  std::size_t left = size;
  // Where the input lies in the text in hand.
  const auto offset_of = [this, input](const char* at) {
    return text_offset_ + static_cast<std::uint64_t>(at - input);
  };
  const auto written = [&](const char* bytes, std::size_t count, const char* from) {
    put_utf8(bytes, count, offset_of(from), out);
  };
  const auto stopped = [&](int error) {
    if (error == EINVAL && !last && left < sizeof carry_) {
      // The start of a character that the next chunk ends.
      std::memcpy(carry_, in, left);
      carry_size_ = left;
      in += left;
      left = 0;
      return;
    }
    // A byte that begins no character, or the start of one that the text
    // ends inside: it is shown, and decoding goes on behind it.
    put_undecodable(static_cast<unsigned char>(*in), offset_of(in), out);
    if (resets_after_error_) iconv(*to_utf8_, nullptr, nullptr, nullptr, nullptr);
    ++in;
    --left;
  };
  convert_all(*to_utf8_, in, left, written, stopped);
  text_offset_ = offset_of(in);
}

void CharsetDecoder::put_utf8(const char* bytes, std::size_t size, std::uint64_t at_input,
                              std::string& out) {
  const auto* at = reinterpret_cast<const unsigned char*>(bytes);
  std::size_t run = 0;  // the bytes before `i` that are valid UTF-8
  std::size_t i = 0;
  while (i < size) {
    // iconv writes whole characters, so a sequence is never cut here.
    const int length = pkt_utf8_sequence_length(at + i, size - i);
    if (length > 0) {
      i += static_cast<std::size_t>(length);
      continue;
    }
    put_target(bytes + run, i - run, out);
    put_undecodable(at[i], at_input, out);
    run = ++i;
  }
  put_target(bytes + run, size - run, out);
}

void CharsetDecoder::put_undecodable(unsigned char byte, std::uint64_t at, std::string& out) {
  put_hex(byte, out);
  ++undecodable_;
  if (!first_undecodable_) first_undecodable_ = at;
}

void CharsetDecoder::put_target(const char* bytes, std::size_t size, std::string& out) {
  if (!from_utf8_) {
    out.append(bytes, size);
    return;
  }
  // ASCII is the target's own (as in every locale's character set), and
  // the rest goes to iconv at most TARGET_SLICE bytes a conversion, cut
  // where a character begins: iconv goes over all that it was handed again
  // for each character that the target cannot hold, which would make a
  // chunk of such characters cost the square of its length.
  char* in = const_cast<char*>(bytes);
  const char* const end = bytes + size;
  std::size_t left = 0;
  const auto written = [&out](const char* converted, std::size_t count, const char*) {
    out.append(converted, count);
  };
  const auto stopped = [&](int) {
    // A character that the target cannot hold.
    const std::size_t length = std::min(sequence_length(static_cast<unsigned char>(*in)), left);
    for (std::size_t k = 0; k < length; ++k) put_hex(static_cast<unsigned char>(in[k]), out);
    in += length;
    left -= length;
  };
  while (in < end) {
    if (static_cast<unsigned char>(*in) < 0x80) {
      const std::size_t ascii = pkt_ascii_run(in, static_cast<std::size_t>(end - in));
      out.append(in, ascii);
      in += ascii;
      continue;
    }
    left = std::min(TARGET_SLICE, static_cast<std::size_t>(end - in));
    while (in + left < end && (static_cast<unsigned char>(in[left]) & 0xC0) == 0x80) ++left;
    convert_all(*from_utf8_, in, left, written, stopped);
  }
}
