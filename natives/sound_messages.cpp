// Compiled with -fexec-charset=CP932: these literals become Shift-JIS bytes.
#include "natives/sound_messages.h"

namespace sound_messages {

// The header's extern declarations give these const arrays external linkage; without that include
// they would be private to this translation unit. Each text names its own function before saying
// that the number of arguments is wrong.
const char kCreate[] = "Sound::Createの引数の数がおかしい";
const char kRelease[] = "Sound::Releaseの引数の数がおかしい";
const char kLoad[] = "Sound::Loadの引数の数がおかしい";
const char kPlay[] = "Sound::Playの引数の数がおかしい";
const char kStop[] = "Sound::Stopの引数の数がおかしい";
const char kClose[] = "Sound::Closeの引数の数がおかしい";
const char kSetVolume[] = "Sound::SetVolumeの引数の数がおかしい";
const char kSetPan[] = "Sound::SetPanの引数の数がおかしい";
const char kSetLoop[] = "Sound::SetLoopの引数の数がおかしい";
const char kSetStreamLoad[] = "Sound::SetStreamLoadの引数の数がおかしい";
const char kIsPlay[] = "Sound::IsPlayの引数の数がおかしい";
const char kIsLoop[] = "Sound::IsLoopの引数の数がおかしい";

}  // namespace sound_messages
