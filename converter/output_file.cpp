// Writing and repositioning the output packet, recording the first failure.
#include "output_file.h"

#include <cerrno>
#include <cstring>

namespace {

// Where a message's text ends: its NUL, then the zero message type that
// ends the packet. Behind the packet header only the type counts.
constexpr unsigned char END_MARKER[3] = {0, 0, 0};

// Keeps the first failure only: it is the one that stopped the conversion.
bool record_failure(ConversionContext* context, PacketStatus failure) noexcept {
  if (context->output_failure == PS_OK) {
    context->output_failure = failure;
    context->output_errno = errno;
  }
  return false;
}

}  // namespace

bool out_failed(const ConversionContext* context) noexcept {
  return context->output_failure != PS_OK;
}

bool out_write(ConversionContext* context, const void* bytes, std::size_t count) noexcept {
  if (out_failed(context)) return false;
  if (count == 0) return true;
  if (host_write(context->out_handle, bytes, count) < 0)
    return record_failure(context, PS_WRITE_ERROR);
  return true;
}

bool out_step_back(ConversionContext* context, std::int64_t count) noexcept {
  if (out_failed(context)) return false;
  const std::int64_t position = host_tell(context->out_handle);
  if (position < 0 || host_seek(context->out_handle, position - count) < 0)
    return record_failure(context, PS_SEEK_ERROR);
  return true;
}

namespace {

// Behind the end marker just written: the position moved back by
// `step_back` bytes; the packet being complete, the file on disk may then
// be brought up to date.
bool step_back_and_commit(ConversionContext* context, std::int64_t step_back) noexcept {
  if (!out_step_back(context, step_back)) return false;
  if (host_commit(context->out_handle) != 0) return record_failure(context, PS_WRITE_ERROR);
  return true;
}

}  // namespace

bool out_end_packet(ConversionContext* context, std::int64_t step_back) noexcept {
  return out_write(context, END_MARKER, sizeof END_MARKER) &&
         step_back_and_commit(context, step_back);
}

bool OutputGather::spill(const void* bytes, std::size_t count) noexcept {
  if (!finish()) return false;
  if (count >= DIRECT_SIZE) return out_write(context_, bytes, count);
  std::memcpy(gathered_, bytes, count);
  size_ = count;
  return true;
}

bool OutputGather::finish() noexcept {
  const std::size_t size = size_;
  size_ = 0;
  return out_write(context_, gathered_, size);
}

bool OutputGather::end_packet(std::int64_t step_back) noexcept {
  return bytes(END_MARKER, sizeof END_MARKER) && finish() &&
         step_back_and_commit(context_, step_back);
}

void out_close(ConversionContext* context) noexcept {
  if (context->out_handle == NO_FILE) return;
  // The close writes what is still buffered, and data that the system had
  // accepted may still be lost at it: a failed close is a failed write.
  if (host_close(context->out_handle) != 0) record_failure(context, PS_WRITE_ERROR);
  context->out_handle = NO_FILE;
}
