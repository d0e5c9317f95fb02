// Compiled with -fexec-charset=CP932: these literals become Shift-JIS bytes.
#include "movie/movie_messages.h"

namespace movie_messages {

const char kCreateGraphFailed[] = "CMoviePlayer : フィルタグラフが作成できませんでした";
// Play logs this before CreateGraph runs, so no graph needs releasing then.
const char kNameTooLong[] = "CMoviePlayer : ファイル名が長すぎます : %s";
// Play picks this for kFileNotFound and kPathNotFound; every other failed RenderFile result gets
// the next line.
const char kFileNotFound[] = "CMoviePlayer : %s が見つかりません (0x%08X)";
const char kCannotRender[] = "CMoviePlayer : %s を再生できません (0x%08X)";
const char kStartFailed[] = "CMoviePlayer : %s の再生を開始できませんでした (0x%08X)";
// Start divides its limit by 1000, so 10000 prints as 10.
const char kStartTimedOut[] = "CMoviePlayer : %s の再生が %u 秒以内に始まりませんでした";
const char kStopTimedOut[] = "CMoviePlayer : %s の再生が %u ミリ秒以内に止まりませんでした";

}  // namespace movie_messages
