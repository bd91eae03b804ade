// Fuzz target: decoded texts cut into display lines by columns, the fast
// ways against the plain ones. The input's bytes, in the C.UTF-8 locale,
// as UTF-8 pieces cut by the layout that counts characters and by the one
// that measures each character (Cutting::by_characters); and as a text of
// CP866 and of ISO-8859-6 (whose vowel marks take no column) listed through
// the forms of its bytes, against the text decoded by iconv alone and cut
// character by character. The first input byte chooses the size of the
// pieces.
#include <clocale>
#include <memory>
#include <string>

#include "charset_decoder.h"
#include "column_layout.h"
#include "fuzz_support.h"
#include "stdout_capture.h"

namespace {

// The listing that `list` (ColumnLayout&, Listing&) makes, read back.
template <typename List>
std::string listed(ColumnLayout::Cutting cutting, List&& list) {
  const std::string path = fuzz::scratch_directory().path() + "/listing";
  {
    const StdoutCapture captured(path.c_str());
    Listing listing;
    ColumnLayout layout(4096, OutputForm::visible_utf8, cutting);
    list(layout, listing);
    layout.finish(listing);
  }
  return read_file(path);
}

// The UTF-8 text in pieces of about `size` bytes, never cut inside a
// sequence, as a decoder hands them over.
void list_pieces(ColumnLayout& layout, Listing& listing, const std::string& text,
                 std::size_t size) {
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = std::min(at + size, text.size());
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
    FUZZ_CHECK(layout.list(listing, std::string_view(text).substr(at, end - at)));
    at = end;
  }
}

void check_charset(const char* from, const std::string& text, std::size_t size) {
  const std::string fast =
      listed(ColumnLayout::Cutting::fast, [&](ColumnLayout& layout, Listing& listing) {
        const CharsetDecoder decoder(from, "UTF-8");
        FUZZ_CHECK(decoder.byte_forms() != nullptr);
        const std::unique_ptr<ShownBytes> shown = layout.shown_bytes(*decoder.byte_forms());
        FUZZ_CHECK(shown != nullptr);
        for (std::size_t at = 0; at < text.size(); at += size) {
          std::uint64_t undecodable = 0;
          FUZZ_CHECK(layout.list_bytes(listing, *shown, text.data() + at,
                                       std::min(size, text.size() - at), undecodable));
        }
      });
  const std::string plain =
      listed(ColumnLayout::Cutting::by_characters, [&](ColumnLayout& layout, Listing& listing) {
        CharsetDecoder decoder(from, "UTF-8", CharsetDecoder::Conversion::by_iconv_alone);
        for (std::size_t at = 0; at < text.size(); at += size) {
          std::string decoded;
          FUZZ_CHECK(decoder.decode(text.data() + at, std::min(size, text.size() - at), decoded));
          FUZZ_CHECK(layout.list(listing, decoded));
        }
      });
  FUZZ_CHECK_EQUAL(fast, plain);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool locale = std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr;
  if (!locale || size == 0) return 0;
  const std::size_t piece = 1 + data[0] % 97;
  const std::vector<std::uint8_t> bytes = fuzz::expanded(data + 1, size - 1);
  const std::string text(fuzz::as_text(bytes));

  // The pieces of a decoder's UTF-8, made valid as a decoder makes its
  // output (every byte of no valid sequence shown as \xNN).
  std::string decoded;
  CharsetDecoder utf8("UTF-8", "UTF-8");
  FUZZ_CHECK(utf8.decode(text.data(), text.size(), decoded) && utf8.finish(decoded));
  FUZZ_CHECK_EQUAL(
      listed(ColumnLayout::Cutting::fast,
             [&](ColumnLayout& layout, Listing& listing) {
               list_pieces(layout, listing, decoded, piece);
             }),
      listed(ColumnLayout::Cutting::by_characters, [&](ColumnLayout& layout, Listing& listing) {
        list_pieces(layout, listing, decoded, piece);
      }));

  check_charset("CP866", text, piece * 41);
  check_charset("ISO-8859-6", text, piece * 41);
  return 0;
}
