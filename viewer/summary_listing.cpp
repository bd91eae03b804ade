// lumeno --summary.
#include "summary_listing.h"

#include <new>
#include <string_view>

#include "column_layout.h"
#include "decimal_text.h"
#include "listing.h"

namespace {

// The widths of the columns, which with a blank between each two fill 80
// columns: number, date, From, To, area, subject, size.
constexpr std::size_t NUMBER_WIDTH = 5;
constexpr std::size_t DATE_WIDTH = 10;
constexpr std::size_t NAME_WIDTH = 12;
constexpr std::size_t AREA_WIDTH = 10;
constexpr std::size_t SUBJECT_WIDTH = 17;
constexpr std::size_t TEXT_SIZE_WIDTH = 8;
static_assert(NUMBER_WIDTH + DATE_WIDTH + 2 * NAME_WIDTH + AREA_WIDTH + SUBJECT_WIDTH +
                  TEXT_SIZE_WIDTH + 6 ==
              80);

// A number right-aligned in `width` columns; a wider one takes its room.
void put_number(std::string& line, std::uint64_t number, std::size_t width) {
  char digits[DECIMAL_DIGITS_MAX];
  const std::size_t size = pkt_write_decimal(number, digits);
  if (size < width) line.append(width - size, ' ');
  line.append(digits, size);
}

// The name of a From or To text: up to its "@" (the last one in a type 2
// packet, whose reader put the address behind it).
std::string_view name_of(const Text& text, bool from_type2) {
  if (!text) return {};
  const std::string_view whole = *text;
  const std::size_t at = from_type2 ? whole.rfind('@') : whole.find('@');
  return whole.substr(0, at);
}

// The date as YYYY/MM/DD, in the pieces of the listing's date line; a
// short text shows what exists of them.
std::string date_of(const Text& date) {
  const std::string_view text = pkt_text(date);
  std::string shown;
  shown.append(text.substr(0, 4));
  if (text.size() > 4) shown.append("/").append(text.substr(4, 2));
  if (text.size() > 6) shown.append("/").append(text.substr(6, 2));
  return shown;
}

std::uint64_t text_size(const char* text, std::int16_t length) noexcept {
  if (text == nullptr || length <= 0) return 0;
  const auto size = static_cast<std::uint64_t>(length);
  return text[length - 1] == '\0' ? size - 1 : size;
}

}  // namespace

void SummaryListing::message_start(std::int32_t number, const PacketHeader* packet,
                                   const MessageHeader* message, const char* text,
                                   std::int16_t length) noexcept {
  text_size_ = text_size(text, length);
  failed_ = false;
  try {
    line_.clear();
    if (decoding_ != nullptr) decoding_->begin_message(*message);
    const bool decodes = decoding_ != nullptr && decoding_->decodes();
    // The names and the subject, decoded where the message is.
    const auto put_text_column = [&](std::string_view column, std::size_t width) {
      if (decodes)
        append_column(line_, decoding_->decoded_text(column), width, decoding_->form());
      else
        append_column(line_, column, width, form_);
    };
    put_number(line_, static_cast<std::uint64_t>(number), NUMBER_WIDTH);
    line_ += ' ';
    append_column(line_, date_of(message->date), DATE_WIDTH, form_);
    put_text_column(name_of(message->from, message->from_type2), NAME_WIDTH);
    const Text& area = packet->area ? packet->area : message->area;
    // Conference mail without a To text goes to all, as the listing says.
    put_text_column(message->to || !area ? name_of(message->to, message->from_type2) : "All",
                    NAME_WIDTH);
    append_column(line_, area ? std::string_view(*area) : "netmail", AREA_WIDTH, form_);
    put_text_column(pkt_text(message->subject), SUBJECT_WIDTH);
  } catch (const std::bad_alloc&) {
    failed_ = true;
  }
}

void SummaryListing::message_text(const char* text, std::int16_t length) noexcept {
  text_size_ += text_size(text, length);
}

void SummaryListing::message_end() noexcept {
  if (failed_) return;
  try {
    put_number(line_, text_size_, TEXT_SIZE_WIDTH);
    line_ += '\n';
  } catch (const std::bad_alloc&) {
    return;
  }
  // The columns are in the form in which they are shown.
  Listing listing;
  listing.put(line_.data(), line_.size());
}
