// The listing of a run.
#include "listing_writer.h"

#include <cstdio>

#include "header_listing.h"
#include "message_listing.h"

void ListingWriter::note_decoding() noexcept {
  if (decoding_ && decoding_->failed()) fail(PS_NO_MEMORY);
}

void ListingWriter::packet_header(const char* packet_name, const PacketHeader& header) noexcept {
  list_packet_header(packet_name, &header, layout_.form());
}

void ListingWriter::message_start(std::int32_t number, const PacketHeader& packet,
                                  const MessageHeader& message, char* text,
                                  std::int16_t length) noexcept {
  list_message_start(layout_, decoding_.get(), number, &packet, &message, text, length);
  note_decoding();
}

void ListingWriter::message_text(char* text, std::int16_t length) noexcept {
  list_message_text(layout_, decoding_.get(), text, length);
  note_decoding();
}

void ListingWriter::message_end() noexcept {
  if (failure() != PS_OK) return;
  list_message_end(layout_, decoding_.get());
  note_decoding();
}

void ListingWriter::run_end(std::int32_t count, PacketStatus status) noexcept {
  print_count_line(count, status);
}

void print_count_line(std::int32_t count, PacketStatus status) noexcept {
  std::printf("\n\n\n ** \"Processed\" %ld msgs\n", static_cast<long>(count));
  if (status != PS_OK && status != PS_END_OF_PKT) print_pkt_error(status);
}
