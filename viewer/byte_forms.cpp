// The forms of the bytes of a character set of single bytes.
#include "byte_forms.h"

#include <iterator>
#include <string>

std::unique_ptr<ByteForms> visible_byte_forms(const ByteForms& decoded, OutputForm form,
                                              VisiblePlace place) {
  auto shown = std::make_unique<ByteForms>();
  std::string visible;
  for (std::size_t byte = 0; byte < std::size(decoded.bytes); ++byte) {
    visible.clear();
    pkt_append_visible(visible, std::string_view(decoded.bytes[byte], decoded.size[byte]), form,
                       place);
    if (!shown->set(static_cast<unsigned char>(byte), visible, decoded.undecodable[byte]))
      return nullptr;
  }
  return shown;
}
