// tarvik: converts a type 3 ASCII packet into a type 2 packet. The entry
// point: the process's start, the signal handlers, a buffered standard
// output, then the conversion.
#include <cstdio>

#include "conversion.h"
#include "interruption.h"
#include "packet_status.h"
#include "process_start.h"

int main(int argc, char** argv) {
  if (!pkt_start_process()) return PS_OPEN_ERROR;
  catch_interruptions();
  // Fully buffered: the progress count would otherwise cost a write each.
  static char output_buffer[1 << 16];
  std::setvbuf(stdout, output_buffer, _IOFBF, sizeof output_buffer);
  const int status = tarvik_convert(argc, argv);
  // As a process status, -1 is 255.
  return status == COMMAND_LINE_FAILURE ? 255 : status;
}
