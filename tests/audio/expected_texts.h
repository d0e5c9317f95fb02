// The log lines the audio classes must write, typed out again for the tests
// (compiled to Shift-JIS like the engine's own texts).
#pragma once

namespace expected {

// The arrays are declared without a size, so sizeof does not work on them here. Keeping the texts
// in one source file means that only this file needs the special character set.
extern const char kWaveNotFoundFormat[];
extern const char kWaveNoWaveChunk[];
extern const char kWaveNoFmtChunk[];
extern const char kWaveNotPcm[];
extern const char kWaveNoDataChunk[];
// Takes one string argument.
extern const char kWaveDataTruncatedFormat[];
extern const char kWaveBadFormatFormat[];  // field name, value

extern const char kAcmNotFoundFormat[];
extern const char kAcmNoWaveChunk[];
extern const char kAcmNoFmtChunk[];
extern const char kAcmNoDataChunk[];
extern const char kAcmNoDriver[];
// Takes a field name and an unsigned value, in that order, as do the other BadFormat patterns.
extern const char kAcmBadFormatFormat[];

// Takes the path as it was given to Open, such as "f.ogg".
extern const char kOggNotFoundFormat[];
extern const char kOggBadFormatFormat[];
extern const char kOggSetupFailed[];

extern const char kDsCreateFailed[];
extern const char kDsInitializeFailed[];
extern const char kDsCreateBufferTooEarly[];
extern const char kDsCooperativeLevelTooEarly[];
extern const char kBufferPlayLost[];

extern const char kStaticCreateFailed[];
extern const char kStaticLockFailed[];
extern const char kStaticReadFailed[];
extern const char kStaticUnlockFailed[];
extern const char kStaticRestoreFailed[];
extern const char kStaticBadFormatFormat[];
// Takes the size in bytes as an unsigned number.
extern const char kStaticTooLongFormat[];

extern const char kStreamCreateFailed[];
// Lock can fail when play begins or at a later refill, and each case has its own text.
extern const char kStreamPlayLockFailed[];
extern const char kStreamRefillLockFailed[];
extern const char kStreamRestoreFailed[];
extern const char kStreamBadFormatFormat[];

}  // namespace expected
