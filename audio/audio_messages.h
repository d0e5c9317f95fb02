// Fixed texts of the audio classes in the debug log, as Shift-JIS bytes.
// Texts with %s take the path of the file concerned.
#pragma once

namespace audio_messages {

// CWaveStream (PCM WAVE decoder and the streamed sound's reads).
extern const char kWaveNotFound[];
extern const char kWaveOpenFailed[];
extern const char kWaveNoWaveChunk[];
extern const char kWaveNoFmtChunk[];
extern const char kWaveNotPcm[];
extern const char kWaveNoDataChunk[];
extern const char kWaveDataTruncated[];
// Formats refused before they reach the device: %s names the field, %u is
// its value.
extern const char kWaveBadFormat[];

// CACMStream (compressed WAVE through the Audio Compression Manager).
extern const char kAcmNotFound[];
extern const char kAcmOpenFailed[];
extern const char kAcmNoWaveChunk[];
extern const char kAcmNoFmtChunk[];
extern const char kAcmNoDataChunk[];
extern const char kAcmDataTruncated[];
extern const char kAcmBadFormat[];
extern const char kAcmNoDriver[];
extern const char kAcmStreamOpenFailed[];
extern const char kAcmStreamSizeFailed[];
extern const char kAcmPrepareFailed[];
extern const char kAcmConvertFailed[];

// COggVorbisStream.
extern const char kOggNotFound[];
extern const char kOggInfoFailed[];
extern const char kOggBadFormat[];
extern const char kOggSetupFailed[];
extern const char kOggSeekFailed[];

// CDirectSound.
extern const char kDsCreateFailed[];
extern const char kDsInitializeFailed[];
extern const char kDsCooperativeLevelTooEarly[];
extern const char kDsCooperativeLevelFailed[];
extern const char kDsCreateBufferTooEarly[];

// CDirectSoundBuffer.
extern const char kBufferPlayOutOfMemory[];
extern const char kBufferPlayInvalidParam[];
extern const char kBufferPlayInvalidCall[];
extern const char kBufferPlayPriorityNeeded[];
extern const char kBufferPlayLost[];
extern const char kBufferStopFailed[];

// CWaveOutputDirectSound.
extern const char kPrimaryFormatFailed[];

// CWaveStaticSound.
extern const char kStaticCreateFailed[];
extern const char kStaticLockFailed[];
extern const char kStaticReadFailed[];
extern const char kStaticUnlockFailed[];
extern const char kStaticRestoreFailed[];
extern const char kStaticBadFormat[];
extern const char kStaticTooLong[];

// CWaveStreamSound.
extern const char kStreamCreateFailed[];
extern const char kStreamPlayLockFailed[];
extern const char kStreamPlayReadFailed[];
extern const char kStreamPlayUnlockFailed[];
extern const char kStreamRestoreFailed[];
extern const char kStreamBadFormat[];
extern const char kStreamRefillReadFailed[];
extern const char kStreamRefillLockFailed[];
extern const char kStreamRefillUnlockFailed[];
extern const char kStreamDrainLockFailed[];
extern const char kStreamDrainUnlockFailed[];

}  // namespace audio_messages
