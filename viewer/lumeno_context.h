// What lumeno's hooks share over a run, handed to them as their context.
#pragma once

#include "lumeno_writer.h"
#include "packet_diagnostics.h"

struct LumenoContext {
  // Writes the run in the form it asks for.
  LumenoWriter& writer;
  // The run's diagnostics, with the progress that the loop keeps: its count
  // numbers the messages.
  PacketDiagnostics& diagnostics;
  // The writer's failure has been reported.
  bool failure_reported = false;
};
