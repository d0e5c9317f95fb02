// Compiled with the execution character set CP932: the UTF-8 literals below
// become Shift-JIS bytes.
#include "audio/audio_messages.h"

namespace audio_messages {

// Texts with %s or %u are printf formats, so a change to one must keep the number, order and type
// of its arguments. A % cannot turn up as half of a Japanese character: second bytes in CP932
// start at 0x40, above the 0x25 of the percent sign.
const char kWaveNotFound[] = "CWaveStream : Open %sファイルが見つかりませんでした";
const char kWaveOpenFailed[] = "CWaveStream : mmioOpenに失敗";
const char kWaveNoWaveChunk[] = "CWaveStream : WAVE Chunkが見つかりません";
const char kWaveNoFmtChunk[] = "CWaveStream : fmt Chunkが見つかりません";
const char kWaveNotPcm[] = "CWaveStream : PCM Wave フォーマットではありません";
const char kWaveNoDataChunk[] = "CWaveStream : data Chunkが見つかりません";
const char kWaveDataTruncated[] = "CWaveStream : %s data Chunkが途中で切れています";
const char kWaveBadFormat[] = "CWaveStream : 再生できないフォーマットです (%s = %u)";

// Of the four texts CACMStream passes to OpenWaveFile, only this one has a %s.
const char kAcmNotFound[] = "CACMStream : %sファイルが見つかりません";
// Also written by CACMStream::Open when the fmt chunk is found but its bytes cannot be read.
const char kAcmOpenFailed[] = "CACMStream : mmioOpenに失敗";
const char kAcmNoWaveChunk[] = "CACMStream : WAVE Chunkが見つかりません";
const char kAcmNoFmtChunk[] = "CACMStream : fmt Chunkが見つかりません";
const char kAcmNoDataChunk[] = "CACMStream : data Chunkが見つかりません";
// A notice and not a failure: CACMStream::Open goes on with the bytes that are present.
const char kAcmDataTruncated[] = "CACMStream : %s data Chunkが途中で切れています";
// Takes the name of the rejected field and its value. Open then returns kNoDriver, as it does
// after kAcmNoDriver, so only the log tells the two cases apart.
const char kAcmBadFormat[] = "CACMStream : 変換できないフォーマットです (%s = %u)";
const char kAcmNoDriver[] = "CACMStream : ACMドライバを使って変換する事ができません";
const char kAcmStreamOpenFailed[] = "CACMStream : acmStreamOpenに失敗";
// Shared by two failures of Open, sizing the whole data and sizing one group of blocks; the
// results 8 and 9 tell them apart.
const char kAcmStreamSizeFailed[] = "CACMStream : acmStreamSizeに失敗";
const char kAcmPrepareFailed[] = "CACMStream : acmStreamPrepareHeaderに失敗";
// Comes from Refill while sound is being read, not from Open.
const char kAcmConvertFailed[] = "CACMStream : acmStreamConvertに失敗";

const char kOggNotFound[] = "COggVorbisStream : %sファイルが見つかりません";
const char kOggInfoFailed[] = "COggVorbisStream : ov_infoに失敗";
const char kOggBadFormat[] = "COggVorbisStream : 再生できないフォーマットです (%s = %u)";
const char kOggSetupFailed[] = "COggVorbisStream : vorbis_synthesis_initに失敗";
const char kOggSeekFailed[] = "COggVorbisStream : ov_pcm_seekに失敗";

const char kDsCreateFailed[] = "CDirectSound : CreateInstanceに失敗";
const char kDsInitializeFailed[] = "CDirectSound : Initializeに失敗";
// Says that SetCooperativeLevel was called before initialisation had finished. This text and the
// CreateSoundBuffer one below start with DirectSound, without the C, so a log search for
// CDirectSound misses them.
const char kDsCooperativeLevelTooEarly[] = "DirectSound : 初期化が終わっていないのにSetCooperativeLevelを呼び出した";
const char kDsCooperativeLevelFailed[] = "CDirectSound : SetCooperativeLevelに失敗";
const char kDsCreateBufferTooEarly[] = "DirectSound : 初期化が終了していないのにCreateSoundBufferを呼び出した";

const char kBufferPlayOutOfMemory[] = "CDirectSoundBuffer::Play : 再生するために必要なメモリが足りなかった";
const char kBufferPlayInvalidParam[] = "CDirectSoundBuffer::Play : パラメータが無効";
const char kBufferPlayInvalidCall[] = "CDirectSoundBuffer::Play : 現在の状態では再生を開始することが出来ない";
const char kBufferPlayPriorityNeeded[] = "CDirectSoundBuffer::Play : DSSCL_PRIORITY 以上の協調レベルが必要";
const char kBufferPlayLost[] = "CDirectSoundBuffer::Play : バッファがロストしている";
const char kBufferStopFailed[] = "CDirectSoundBuffer::Stop : サウンドが停止できません";

const char kPrimaryFormatFailed[] = "CWaveOutputDirectSound : プライマリフォーマットの変更に失敗しました";

const char kStaticCreateFailed[] = "CWaveStaticSound : バッファの作成に失敗";
const char kStaticLockFailed[] = "CWaveStaticSound : Lockに失敗";
const char kStaticReadFailed[] = "CWaveStaticSound : サウンドデータの読み込みに失敗";
const char kStaticUnlockFailed[] = "CWaveStaticSound : Unlockに失敗";
const char kStaticRestoreFailed[] = "CWaveStaticSound : Restoreに失敗";
const char kStaticBadFormat[] = "CWaveStaticSound : 再生できないフォーマットです (%s = %u)";
const char kStaticTooLong[] = "CWaveStaticSound : サウンドデータが大きすぎます (%u バイト)";

const char kStreamCreateFailed[] = "CWaveStreamSound : バッファの作成に失敗";
// The three play texts start with CWaveStream, like the kWave texts at the top, and not with
// CWaveStreamSound.
const char kStreamPlayLockFailed[] = "CWaveStream : Lockに失敗しました";
const char kStreamPlayReadFailed[] = "CWaveStream : サウンドデータ読み込みに失敗しました";
const char kStreamPlayUnlockFailed[] = "CWaveStream : Unlockに失敗しました";
const char kStreamRestoreFailed[] = "CWaveStreamSound : 復帰に失敗しました";
const char kStreamBadFormat[] = "CWaveStreamSound : 再生できないフォーマットです (%s = %u)";
const char kStreamRefillReadFailed[] = "CWaveStream : サウンドデータ読み込みに失敗";
const char kStreamRefillLockFailed[] = "CWaveStreamSound : Lockに失敗しました";
const char kStreamRefillUnlockFailed[] = "CWaveStreamSound : Unlockに失敗しました";
// The drain texts differ from the refill ones above only in their shorter ending, which is what
// identifies them in a log.
const char kStreamDrainLockFailed[] = "CWaveStreamSound : Lockに失敗";
const char kStreamDrainUnlockFailed[] = "CWaveStreamSound : Unlockに失敗";

}  // namespace audio_messages
