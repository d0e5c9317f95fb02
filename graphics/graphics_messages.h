// Fixed texts of the image codec and the font, as Shift-JIS bytes.
#pragma once

namespace graphics_messages {

// Class name that prefixes every codec message in the debug log.
extern const char kCodecClassName[];
// Error pointer text handed to libpng; also the text of read-error messages.
extern const char kPngErrorText[];
// Format of a PNG read error: the stream's name, then kPngErrorText.
extern const char kPngReadErrorFormat[];
// Logged for every libpng warning.
extern const char kPngWarning[];
// Face name of a new font.
extern const char kDefaultFaceName[];

}  // namespace graphics_messages
