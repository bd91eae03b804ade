// The texts of a header and its message decoded into UTF-8.
#include "text_decoding.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <new>
#include <string>

#include "ascii_rules.h"
#include "byte_words.h"
#include "json_text.h"
#include "utf8_sequences.h"

namespace {

// The forms of what the bytes decode into (`decoded`) as the inside of a
// JSON string; none where one is longer than ByteForms::ROOM. Throws
// std::bad_alloc when memory is exhausted.
std::unique_ptr<ByteForms> json_byte_forms(const ByteForms& decoded, JsonEscapes escapes) {
  auto forms = std::make_unique<ByteForms>();
  std::string form;
  for (std::size_t byte = 0; byte < std::size(decoded.bytes); ++byte) {
    form.clear();
    const std::size_t unshown =
        append_json_text(form, decoded.bytes[byte], decoded.size[byte], escapes);
    if (!forms->set(static_cast<unsigned char>(byte), form,
                    static_cast<unsigned>(decoded.undecodable[byte] + unshown)))
      return nullptr;
  }
  return forms;
}

}  // namespace

// A decoder that did not open sets errno as iconv_open does: ENOMEM where
// memory ran out, which is no unknown character set.
TextDecoding::TextDecoding(const char* unnamed_charset, JsonEscapes escapes) noexcept
    : unnamed_charset_(unnamed_charset),
      escapes_(escapes),
      cp437_("CP437", "UTF-8", CharsetDecoder::Conversion::by_iconv_alone) {
  failed_ = !cp437_.is_open() && errno == ENOMEM;
}

bool TextDecoding::use_named(const char* name) noexcept {
  Named* unused = &kept_[0];
  for (Named& kept : kept_) {
    if (kept.decoder && std::strcmp(kept.name, name) == 0) {
      named_ = &kept;
      named_->last_used = ++uses_;
      undecodable_before_ = named_->decoder->undecodable_bytes();
      return true;
    }
    if (kept.last_used < unused->last_used) unused = &kept;
  }
  // The one used least lately makes way.
  named_ = nullptr;
  unused->decoder.reset();
  unused->json.reset();
  unused->last_used = 0;
  unused->decoder.reset(new (std::nothrow) CharsetDecoder(name, "UTF-8"));
  if (!unused->decoder || (!unused->decoder->is_open() && errno == ENOMEM)) failed_ = true;
  if (!unused->decoder || !unused->decoder->is_open()) {
    unused->decoder.reset();
    return false;
  }
  if (const ByteForms* decoded = unused->decoder->byte_forms()) {
    try {
      unused->json = json_byte_forms(*decoded, escapes_);
    } catch (const std::bad_alloc&) {
      failed_ = true;
      unused->decoder.reset();
      return false;
    }
  }
  std::strncpy(unused->name, name, sizeof unused->name - 1);
  named_ = unused;
  named_->last_used = ++uses_;
  undecodable_before_ = named_->decoder->undecodable_bytes();
  return true;
}

void TextDecoding::choose(const ExtensionLine* lines) noexcept {
  carry_size_ = 0;
  named_chosen_ = false;
  unread_ = 0;
  identifier_ = message_charset(lines);
  if (identifier_) {
    char name[CHARSET_NAME_ROOM];
    if (iconv_charset_name(*identifier_, name) && use_named(name)) {
      named_chosen_ = true;
      return;
    }
  }
  named_chosen_ = unnamed_charset_ != nullptr && use_named(unnamed_charset_);
}

char* TextDecoding::write_json(const char* bytes, std::size_t size, char* out) noexcept {
  std::uint64_t undecodable = 0;
  char* const end = named_->json->write(bytes, size, out, undecodable);
  named_->decoder->count_undecodable(undecodable);
  return end;
}

std::uint64_t TextDecoding::undecodable_bytes() const noexcept {
  return named_chosen_ ? named_->decoder->undecodable_bytes() - undecodable_before_ : unread_;
}

bool TextDecoding::decode(const char* bytes, std::size_t size, std::string& out) noexcept {
  if (named_chosen_) return named_->decoder->decode(bytes, size, out);
  if (carry_size_ == 0) return read_utf8_or_cp437(bytes, size, false, out);
  // A sequence that the last bytes cut: its rest is at most 3 bytes on.
  char joined[8];
  const std::size_t taken = std::min(size, sizeof joined - carry_size_);
  std::memcpy(joined, carry_, carry_size_);
  std::memcpy(joined + carry_size_, bytes, taken);
  const std::size_t held = carry_size_;
  carry_size_ = 0;
  const auto* at = reinterpret_cast<const unsigned char*>(joined);
  const int length = pkt_utf8_sequence_length(at, held + taken);
  if (length < 0) {
    // Still cut: all of it is kept for the next call.
    std::memcpy(carry_, joined, held + taken);
    carry_size_ = held + taken;
    return true;
  }
  // The carried sequence, whole or read as CP437 from its first byte.
  const std::size_t used = length > 0 ? static_cast<std::size_t>(length) : 1;
  if (!read_utf8_or_cp437(joined, used, true, out)) return false;
  if (used < held) {
    // Carried bytes behind a lead that began nothing: read again with the rest.
    std::string rest(joined + used, held - used);
    rest.append(bytes, size);
    return read_utf8_or_cp437(rest.data(), rest.size(), false, out);
  }
  return read_utf8_or_cp437(bytes + (used - held), size - (used - held), false, out);
}

bool TextDecoding::finish(std::string& out) noexcept {
  if (named_chosen_) return named_->decoder->finish(out);
  const std::size_t held = carry_size_;
  carry_size_ = 0;
  return read_utf8_or_cp437(carry_, held, true, out);
}

bool TextDecoding::read_utf8_or_cp437(const char* bytes, std::size_t size, bool last,
                                      std::string& out) noexcept {
  try {
    const auto* at = reinterpret_cast<const unsigned char*>(bytes);
    std::size_t run = 0;  // the bytes before `i` that are valid UTF-8
    std::size_t i = 0;
    while (i < size) {
      if (at[i] < 0x80) {
        i += pkt_ascii_run(bytes + i, size - i);
        continue;
      }
      const int length = pkt_utf8_sequence_length(at + i, size - i);
      if (length > 0) {
        i += static_cast<std::size_t>(length);
        continue;
      }
      out.append(bytes + run, i - run);
      if (length < 0 && !last) {
        std::memcpy(carry_, bytes + i, size - i);
        carry_size_ = size - i;
        return true;
      }
      if (cp437_.is_open()) {
        if (!cp437_table_) {
          // iconv opened CP437 already: only memory can fail it.
          auto table = std::make_unique<CharsetDecoder>("CP437", "UTF-8");
          if (!table->is_open()) throw std::bad_alloc();
          cp437_table_ = std::move(table);
        }
        if (!cp437_table_->decode(bytes + i, 1, out)) return false;
      } else {
        char shown[HEX_BYTE_FORM_SIZE];
        pkt_put_hex_byte(shown, at[i]);
        out.append(shown, sizeof shown);
        ++unread_;
      }
      ++i;
      run = i;
    }
    out.append(bytes + run, size - run);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}
