// Compiled with the execution character set CP932: the UTF-8 literals below
// become Shift-JIS bytes.
#include "graphics/graphics_messages.h"

namespace graphics_messages {

const char kCodecClassName[] = "CImageCodec";
const char kPngErrorText[] = "ＰＮＧ　Ｅｒｒｏｒ";
const char kPngReadErrorFormat[] = "PNG読み込みエラー(%s) : %s";
const char kPngWarning[] = "PNG警告";
const char kDefaultFaceName[] = "ＭＳ ゴシック";

}  // namespace graphics_messages
