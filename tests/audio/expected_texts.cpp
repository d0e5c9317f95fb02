// Compiled with the execution character set CP932.
#include "tests/audio/expected_texts.h"

namespace expected {

// The header declares these arrays extern. Without that include, const would give them internal
// linkage and the tests would not link. Names ending in Format are printf patterns that a test
// fills in first; the others are compared as they stand.
const char kWaveNotFoundFormat[] = "CWaveStream : Open %sファイルが見つかりませんでした";
const char kWaveNoWaveChunk[] = "CWaveStream : WAVE Chunkが見つかりません";
const char kWaveNoFmtChunk[] = "CWaveStream : fmt Chunkが見つかりません";
const char kWaveNotPcm[] = "CWaveStream : PCM Wave フォーマットではありません";
const char kWaveNoDataChunk[] = "CWaveStream : data Chunkが見つかりません";
const char kWaveDataTruncatedFormat[] = "CWaveStream : %s data Chunkが途中で切れています";
// The field name comes first, then its value: nAvgBytesPerSec and 0 end the line with
// "(nAvgBytesPerSec = 0)".
const char kWaveBadFormatFormat[] = "CWaveStream : 再生できないフォーマットです (%s = %u)";

const char kAcmNotFoundFormat[] = "CACMStream : %sファイルが見つかりません";
const char kAcmNoWaveChunk[] = "CACMStream : WAVE Chunkが見つかりません";
const char kAcmNoFmtChunk[] = "CACMStream : fmt Chunkが見つかりません";
const char kAcmNoDataChunk[] = "CACMStream : data Chunkが見つかりません";
const char kAcmNoDriver[] = "CACMStream : ACMドライバを使って変換する事ができません";
// For PCM that reaches the ACM decoder the line ends with "(wFormatTag = 1)".
const char kAcmBadFormatFormat[] = "CACMStream : 変換できないフォーマットです (%s = %u)";

const char kOggNotFoundFormat[] = "COggVorbisStream : %sファイルが見つかりません";
const char kOggBadFormatFormat[] = "COggVorbisStream : 再生できないフォーマットです (%s = %u)";
const char kOggSetupFailed[] = "COggVorbisStream : vorbis_synthesis_initに失敗";

const char kDsCreateFailed[] = "CDirectSound : CreateInstanceに失敗";
const char kDsInitializeFailed[] = "CDirectSound : Initializeに失敗";
// This line and the next begin with "DirectSound", without the C of the two above. The tests
// compare whole lines, so the prefixes must not be evened out.
const char kDsCreateBufferTooEarly[] = "DirectSound : 初期化が終了していないのにCreateSoundBufferを呼び出した";
const char kDsCooperativeLevelTooEarly[] = "DirectSound : 初期化が終わっていないのにSetCooperativeLevelを呼び出した";
const char kBufferPlayLost[] = "CDirectSoundBuffer::Play : バッファがロストしている";

const char kStaticCreateFailed[] = "CWaveStaticSound : バッファの作成に失敗";
const char kStaticLockFailed[] = "CWaveStaticSound : Lockに失敗";
const char kStaticReadFailed[] = "CWaveStaticSound : サウンドデータの読み込みに失敗";
const char kStaticUnlockFailed[] = "CWaveStaticSound : Unlockに失敗";
const char kStaticRestoreFailed[] = "CWaveStaticSound : Restoreに失敗";
const char kStaticBadFormatFormat[] = "CWaveStaticSound : 再生できないフォーマットです (%s = %u)";
// The one pattern here whose only argument is a number, a count of bytes.
const char kStaticTooLongFormat[] = "CWaveStaticSound : サウンドデータが大きすぎます (%u バイト)";

const char kStreamCreateFailed[] = "CWaveStreamSound : バッファの作成に失敗";
// The prefix is CWaveStream although the text belongs to the streamed sound; the refill line below
// has the longer name.
const char kStreamPlayLockFailed[] = "CWaveStream : Lockに失敗しました";
const char kStreamRefillLockFailed[] = "CWaveStreamSound : Lockに失敗しました";
const char kStreamRestoreFailed[] = "CWaveStreamSound : 復帰に失敗しました";
const char kStreamBadFormatFormat[] = "CWaveStreamSound : 再生できないフォーマットです (%s = %u)";

}  // namespace expected
