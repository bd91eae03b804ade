// Listing helpers shared by the viewer's hooks.
#pragma once

#include <cstdint>

#include "listing.h"
#include "packet_records.h"

// Lists additional header lines: each as a newline, its name and, when it
// has a value, a blank and the value.
void list_extensions(Listing& listing, const ExtensionLine* line) noexcept;
