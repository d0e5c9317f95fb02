// Texts of the native script libraries (Shift-JIS bytes, defined in
// native_messages.cpp, compiled with the CP932 execution charset).
#pragma once

namespace native_messages {

// Argument-count warnings of "Mouse".
extern const char kMouseGetLButton[];
extern const char kMouseGetRButton[];
extern const char kMouseIsPushUpLButton[];
extern const char kMouseIsPushUpRButton[];
extern const char kMouseIsPushLButton[];
extern const char kMouseIsPushRButton[];
extern const char kMouseGetWheel[];
extern const char kMouseReset[];
extern const char kMouseGetPos[];
extern const char kMouseSetPos[];
extern const char kMouseUpdate[];
extern const char kMouseGetSize[];
extern const char kMouseIsUpWheel[];
extern const char kMouseIsDownWheel[];

// Argument-count warnings of "Key".
extern const char kKeyGetKey[];
extern const char kKeyIsPushKey[];
extern const char kKeyIsPushUpKey[];
extern const char kKeyReset[];  // names the function "ResetKey"
extern const char kKeyRegKey[];

}  // namespace native_messages
