// lumeno --summary.
#include "summary_listing.h"

#include <new>
#include <string_view>

#include "ascii_rules.h"
#include "column_layout.h"
#include "decimal_text.h"
#include "listing.h"
#include "listing_writer.h"
#include "message_parties.h"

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

// The date as YYYY/MM/DD: of a type 3 Date text in the pieces of the
// listing's date line, a short text showing what exists of them; of a type
// 2 date field the date that the listing shows, or the field as it stands.
std::string date_of(const MessageHeader& message) {
  std::string shown;
  if (message.from_type2) {
    const MessageDate date = pkt_message_date(message);
    if (date.calendar) {
      char calendar[CALENDAR_TEXT_LENGTH];
      pkt_write_calendar(*date.calendar, '/', ' ', calendar);
      shown.assign(calendar, 10);
    } else if (date.written) {
      shown.assign(*date.written);
    }
    return shown;
  }
  const std::string_view text = pkt_text(message.date);
  shown.append(text.substr(0, 4));
  if (text.size() > 4) shown.append("/").append(text.substr(4, 2));
  if (text.size() > 6) shown.append("/").append(text.substr(6, 2));
  return shown;
}

}  // namespace

void SummaryListing::message_start(std::int32_t number, const PacketHeader& packet,
                                   const MessageHeader& message, char* text,
                                   std::int16_t length) noexcept {
  text_size_ = pkt_chunk_text(text, length).size();
  try {
    line_.clear();
    if (decoding_) decoding_->begin_message(message);
    const bool decodes = decoding_ && decoding_->decodes();
    // The names and the subject, decoded where the message is.
    const auto put_text_column = [&](std::string_view column, std::size_t width) {
      if (decodes)
        append_column(line_, decoding_->decoded_text(column), width, decoding_->form());
      else
        append_column(line_, column, width, form_);
    };
    put_number(line_, static_cast<std::uint64_t>(number), NUMBER_WIDTH);
    line_ += ' ';
    append_column(line_, date_of(message), DATE_WIDTH, form_);
    put_text_column(pkt_sender_name(message).value_or(std::string_view()), NAME_WIDTH);
    const Text& area = packet.area ? packet.area : message.area;
    // Conference mail without a To text goes to all, as the listing says.
    const std::optional<std::string_view> to = pkt_addressee_name(message);
    put_text_column(to || !area ? to.value_or(std::string_view()) : "All", NAME_WIDTH);
    append_column(line_, area ? std::string_view(*area) : "netmail", AREA_WIDTH, form_);
    put_text_column(pkt_text(message.subject), SUBJECT_WIDTH);
  } catch (const std::bad_alloc&) {
    fail(PS_NO_MEMORY);
  }
  if (decoding_ && decoding_->failed()) fail(PS_NO_MEMORY);
}

void SummaryListing::message_text(char* text, std::int16_t length) noexcept {
  text_size_ += pkt_chunk_text(text, length).size();
}

void SummaryListing::message_end() noexcept {
  if (failure() != PS_OK) return;
  try {
    put_number(line_, text_size_, TEXT_SIZE_WIDTH);
    line_ += '\n';
  } catch (const std::bad_alloc&) {
    fail(PS_NO_MEMORY);
    return;
  }
  // The columns are in the form in which they are shown.
  Listing listing;
  listing.put(line_.data(), line_.size());
}

void SummaryListing::run_end(std::int32_t count, PacketStatus status) noexcept {
  print_count_line(count, status);
}
