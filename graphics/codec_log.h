// Messages of the image codec in the debug log: "CImageCodec : " + message.
#pragma once

// Writes one message line. Safe to call from libpng and libjpeg callbacks:
// nothing it creates outlives the call.
void LogCodecMessage(const char* message);
// printf-style variant; the formatted message is cut at 1023 bytes.
void LogCodecMessagef(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
