// What the plug-in asks of the operating system besides files (those are in
// save_store.h): the local date and time, a seed from the clock, and the
// "WARNING" box. One implementation for Windows, one for the host build.
#pragma once

#include <stdint.h>

#include "orv_types.h"

namespace orvstd {

extern const char kWarningCaption[];  // "WARNING"

// year, month (1-12), day (1-31), hour (0-23), minute, second, day of the
// week (0 = Sunday), of the local time zone.
struct LocalDateTime {
    int field[7];
};
LocalDateTime LocalNow();

// Bits that differ from one start of the program to the next.
uint32_t ClockSeed();

// A modal box captioned "WARNING" over the engine's window; standard error
// where there are no boxes.
void ShowWarningBox(OrvHwnd owner, const char* text);

}  // namespace orvstd
