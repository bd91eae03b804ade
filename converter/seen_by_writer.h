// The end of a converted message: the SEEN-BY line of conference mail.
#pragma once

#include "conversion_context.h"
#include "packet_records.h"

// Closes the message begun by begin_message, unless it was cut short or the
// output failed.
void end_message(ConversionContext* context, const PacketHeader* packet,
                 const MessageHeader* message);
