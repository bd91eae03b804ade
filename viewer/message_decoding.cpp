// The decoding of a run's messages.
#include "message_decoding.h"

#include <cerrno>
#include <cstring>
#include <new>

namespace {

// The most that a text chunk or a header line can grow in decoding and its
// visible form: a byte of a single-byte character set into a character of
// three UTF-8 bytes that a target other than UTF-8 cannot hold, shown as
// \xNN each (or into a hidden character, shown as <U+XXXX>).
constexpr std::size_t DECODED_ROOM = 12 * 4096 + 64;
// The room of the layout for a chunk, which grows beyond it where a
// decoding does.
constexpr std::size_t LAYOUT_ROOM = ByteForms::ROOM * 4096 + 64;

void copy_name(char (&to)[CHARSET_NAME_ROOM], const char* from) noexcept {
  const std::size_t length = strnlen(from, CHARSET_NAME_ROOM - 1);
  std::memcpy(to, from, length);
  to[length] = '\0';
}

}  // namespace

MessageDecoding::MessageDecoding(const char* target, const char* fallback)
    : form_(charset_is_utf8(target) ? OutputForm::visible_utf8 : OutputForm::visible_bytes),
      layout_(LAYOUT_ROOM, form_) {
  copy_name(target_, target);
  if (fallback != nullptr) copy_name(fallback_from_, fallback);
  decoded_.reserve(DECODED_ROOM);
}

MessageDecoding::Decoder MessageDecoding::open(const char* from) noexcept {
  // The error report at the end of the run shows errno: opening leaves it.
  // A decoder that did not open sets it as iconv_open does: ENOMEM where
  // memory ran out, which is no unknown character set.
  const int error_before = errno;
  Decoder opened;
  opened.decoder.reset(new (std::nothrow) CharsetDecoder(from, target_));
  if (!opened.decoder || (!opened.decoder->is_open() && errno == ENOMEM)) failed_ = true;
  if (opened.decoder && !opened.decoder->is_open()) opened.decoder.reset();
  errno = error_before;
  if (opened.decoder && opened.decoder->byte_forms() != nullptr) {
    try {
      opened.shown = layout_.shown_bytes(*opened.decoder->byte_forms());
      opened.fields = visible_byte_forms(*opened.decoder->byte_forms(), form_, VisiblePlace::field);
    } catch (const std::bad_alloc&) {
      failed_ = true;
      opened.decoder.reset();
    }
  }
  return opened;
}

void MessageDecoding::use(const Decoder& decoder) noexcept {
  current_ = decoder.decoder.get();
  current_shown_ = decoder.shown.get();
  current_fields_ = decoder.fields.get();
}

void MessageDecoding::begin_message(const MessageHeader& message) noexcept {
  current_ = nullptr;
  current_shown_ = nullptr;
  current_fields_ = nullptr;
  if (failed_) return;
  const std::optional<CharsetIdentifier> identifier = message_charset(message.extensions.get());
  char from[CHARSET_NAME_ROOM];
  if (identifier && iconv_charset_name(*identifier, from)) {
    Named* found = nullptr;
    Named* unused = &named_[0];
    for (Named& named : named_) {
      if (named.last_used != 0 && std::strcmp(named.from, from) == 0) found = &named;
      if (named.last_used < unused->last_used) unused = &named;
    }
    if (found == nullptr) {
      // The one used least lately makes way.
      found = unused;
      found->decoder = Decoder{};
      found->decoder = open(from);
      copy_name(found->from, from);
    }
    found->last_used = ++uses_;
    if (found->decoder.decoder) {
      use(found->decoder);
      return;
    }
  }
  if (fallback_from_[0] != '\0' && !fallback_tried_) {
    fallback_ = open(fallback_from_);
    fallback_tried_ = true;
  }
  if (!failed_) use(fallback_);
}

void MessageDecoding::put_text(Listing& listing, std::string_view text) noexcept {
  if (current_fields_ != nullptr && !failed_ &&
      listing.put_written(current_fields_->room_for(text.size()), [&](char* out) {
        std::uint64_t undecodable = 0;
        char* const end = current_fields_->write(text.data(), text.size(), out, undecodable);
        current_->count_undecodable(undecodable);
        return end;
      }))
    return;
  const std::string_view decoded = decoded_text(text);
  if (!failed_) listing.put_visible(decoded.data(), decoded.size(), form_, VisiblePlace::field);
}

std::string_view MessageDecoding::decoded_text(std::string_view text) noexcept {
  decoded_.clear();
  if (failed_) return {};
  if (!current_->decode(text.data(), text.size(), decoded_) || !current_->finish(decoded_)) {
    failed_ = true;
    return {};
  }
  return decoded_;
}

void MessageDecoding::list_text(Listing& listing, const char* bytes, std::size_t size) noexcept {
  decoded_.clear();
  if (failed_) return;
  if (current_shown_ != nullptr) {
    std::uint64_t undecodable = 0;
    if (!layout_.list_bytes(listing, *current_shown_, bytes, size, undecodable)) failed_ = true;
    current_->count_undecodable(undecodable);
    return;
  }
  if (!current_->decode(bytes, size, decoded_) || !layout_.list(listing, decoded_)) failed_ = true;
}

void MessageDecoding::end_text(Listing& listing) noexcept {
  decoded_.clear();
  if (failed_) return;
  if (!current_->finish(decoded_) || !layout_.list(listing, decoded_)) {
    failed_ = true;
    return;
  }
  layout_.finish(listing);
}
