// Writing and repositioning the output packet, recording the first failure.
#include "output_file.h"

#include <cerrno>
#include <cstring>

namespace {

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

bool OutputGather::bytes(const void* bytes, std::size_t count) noexcept {
  if (size_ + count > sizeof gathered_) {
    if (!finish()) return false;
    // A piece larger than the gathering space goes out on its own.
    if (count > sizeof gathered_) return out_write(context_, bytes, count);
  }
  if (count > 0) std::memcpy(gathered_ + size_, bytes, count);
  size_ += count;
  return true;
}

bool OutputGather::text(const char* text) noexcept { return bytes(text, std::strlen(text)); }

bool OutputGather::finish() noexcept {
  const std::size_t size = size_;
  size_ = 0;
  return out_write(context_, gathered_, size);
}

bool out_step_back(ConversionContext* context, std::int64_t count) noexcept {
  if (out_failed(context)) return false;
  const std::int64_t position = host_tell(context->out_handle);
  if (position < 0 || host_seek(context->out_handle, position - count) < 0)
    return record_failure(context, PS_SEEK_ERROR);
  return true;
}

bool out_end_packet(ConversionContext* context, std::int64_t step_back) noexcept {
  static constexpr unsigned char ZEROS[3] = {0, 0, 0};
  if (!out_write(context, ZEROS, sizeof ZEROS) || !out_step_back(context, step_back)) return false;
  // The packet is complete here: the disk may be brought up to this state.
  if (host_commit(context->out_handle) != 0) return record_failure(context, PS_WRITE_ERROR);
  return true;
}

void out_close(ConversionContext* context) noexcept {
  if (context->out_handle == NO_FILE) return;
  // The close writes what is still buffered, and data that the system had
  // accepted may still be lost at it: a failed close is a failed write.
  if (host_close(context->out_handle) != 0) record_failure(context, PS_WRITE_ERROR);
  context->out_handle = NO_FILE;
}
