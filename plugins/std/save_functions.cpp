// Save: numbers and texts kept between runs (save_store.h) in
// "<application data>/Orvane/<game>/<name>.sav". The game names its folder
// once with Save::SetGame; names are checked before any path is made from
// them, so no name reaches outside that folder.
#include <string.h>

#include <vector>

#include "native_call.h"
#include "sjis_text.h"
#include "std_functions.h"
#include "std_messages.h"
#include "std_state.h"

namespace orvstd {

namespace {

const char kNs[] = "Save";
// Enough for either kind: 16 covers the 13 bytes around a payload (9 of header, 4 of CRC), and
// both payload limits are added, 131087 bytes in all, although one save holds only one kind.
const size_t kMaxFileSize = 16 + 4 * static_cast<size_t>(kMaxSaveNumbers) + kMaxSaveText;

// The game's folder, made if needed; "" after reporting.
std::string GameFolder(NativeCall& call) {
    // With a failure already recorded nothing more is reported and no folder is made; the caller
    // returns the code of that first failure.
    if (!call.Ok()) return "";
    const std::string& game = State().game;
    if (game.empty()) {
        call.Fail(kNotReady, std_msg::kNoGame);
        return "";
    }
    const std::string root = SaveRootFolder();
    const std::string folder = root.empty() ? "" : JoinPath(root, game);
    // The root is made first because MakeFolder needs an existing parent. An empty folder ends the
    // condition before MakeFolder is called with an empty path.
    if (folder.empty() || MakeFolder(root) != kFileOk || MakeFolder(folder) != kFileOk) {
        call.Fail(kFailed, std_msg::kNoFolder);
        return "";
    }
    return folder;
}

// The path of a save, or "" after reporting.
std::string SavePath(NativeCall& call, const char* name) {
    // This test has to stay ahead of IsSafeSaveName, which runs strlen on the name: after a failed
    // argument the name is not to be used.
    if (!call.Ok()) return "";
    if (!IsSafeSaveName(name)) {
        call.Fail(kBadValue, std_msg::kBadName);
        return "";
    }
    const std::string folder = GameFolder(call);
    return folder.empty() ? "" : JoinPath(folder, std::string(name) + ".sav");
}

// Checks the name and the folder but not the payload, so callers apply kMaxSaveNumbers or
// kMaxSaveText first. An empty path means that SavePath has reported already.
int Write(NativeCall& call, const char* name, int kind, const std::string& payload) {
    const std::string path = SavePath(call, name);
    if (path.empty()) return call.Code();
    if (WriteFileAtomically(path, EncodeSave(kind, payload)) != kFileOk) {
        return call.Fail(kFailed, std_msg::kWriteFailed);
    }
    return kOk;
}

// Reads the save of the given kind into *payload: kOk, kNotFound (no
// warning: the game has not saved yet) or a reported failure.
int Read(NativeCall& call, const char* name, int kind, std::string* payload) {
    const std::string path = SavePath(call, name);
    if (path.empty()) return call.Code();
    std::string bytes;
    const int read = ReadWholeFile(path, kMaxFileSize, &bytes);
    if (read == kFileMissing) return kNotFound;
    if (read != kFileOk) return call.Fail(kFailed, std_msg::kReadFailed);
    int stored = 0;
    // DecodeSave fills *payload before the kind is compared, so after kWrongKind it holds data of
    // the other kind. Callers use it only after kOk.
    if (DecodeSave(bytes, &stored, payload) != 0) return call.Fail(kFailed, std_msg::kDamaged);
    if (stored != kind) return call.Fail(kFailed, std_msg::kWrongKind);
    return kOk;
}

}  // namespace

int ORV_CDECL SaveSetGame(int argc, CScriptMachine* vm) {
    NativeCall call(kNs, "SetGame", argc, 1, vm);
    const char* name = call.String(0);
    if (!call.Ok()) return call.Code();
    if (!IsSafeGameName(name)) return call.Fail(kBadValue, std_msg::kBadName);
    // Every later Save call builds its path from this name, so calling SetGame again switches
    // folders. No folder is made here; GameFolder does that when a path is first needed.
    State().game = name;
    return kOk;
}

int ORV_CDECL SaveWriteNumbers(int argc, CScriptMachine* vm) {
    NativeCall call(kNs, "WriteNumbers", argc, 3, vm);
    const char* name = call.String(0);
    const void* values = call.Pointer(1);
    const int count = call.Int(2);
    if (!call.Ok()) return call.Code();
    // Must come before the vector is sized: a negative count cast to size_t would ask for an
    // enormous block.
    if (count < 0 || count > kMaxSaveNumbers) return call.Fail(kBadValue, std_msg::kBadSize);
    std::vector<int32_t> words(static_cast<size_t>(count));
    // A count of 0 skips the copy, since data() of an empty vector may be null, and still writes a
    // save with an empty payload.
    if (count > 0) memcpy(words.data(), values, 4 * static_cast<size_t>(count));  // no alignment promise
    return Write(call, name, kSaveNumbers, NumbersPayload(words.data(), count));
}

int ORV_CDECL SaveReadNumbers(int argc, CScriptMachine* vm) {
    NativeCall call(kNs, "ReadNumbers", argc, 3, vm);
    const char* name = call.String(0);
    char* out = static_cast<char*>(call.Pointer(1));
    const int capacity = call.Capacity(2);
    std::string payload;
    // Argument errors need no test of their own here: Read goes through SavePath, which returns on
    // them before out is touched.
    const int read = Read(call, name, kSaveNumbers, &payload);
    if (read != kOk) return read;
    const int stored = static_cast<int>(payload.size() / 4);
    // Copies what both sides can hold: 10 stored numbers and a capacity of 4 give the first 4 and
    // return 4. The rest are dropped without a warning.
    const int count = stored < capacity ? stored : capacity;
    for (int i = 0; i < count; ++i) {
        const int32_t word = PayloadNumber(payload, i);
        memcpy(out + 4 * i, &word, sizeof word);
    }
    return count;
}

int ORV_CDECL SaveWriteText(int argc, CScriptMachine* vm) {
    NativeCall call(kNs, "WriteText", argc, 2, vm);
    const char* name = call.String(0);
    const char* text = call.String(1);
    if (!call.Ok()) return call.Code();
    const std::string payload(text);
    // The size leaves out the terminating zero, so a text of exactly 65535 bytes is still
    // accepted.
    if (payload.size() > static_cast<size_t>(kMaxSaveText)) return call.Fail(kBadValue, std_msg::kBadSize);
    return Write(call, name, kSaveText, payload);
}

int ORV_CDECL SaveReadText(int argc, CScriptMachine* vm) {
    NativeCall call(kNs, "ReadText", argc, 3, vm);
    const char* name = call.String(0);
    char* dst = static_cast<char*>(call.Pointer(1));
    const int capacity = call.Capacity(2);
    std::string payload;
    const int read = Read(call, name, kSaveText, &payload);
    if (read != kOk) return read;
    // A text too long for the buffer is cut at a whole character, and the length returned is that
    // of the cut text.
    return PutText(dst, capacity, 0, payload.c_str());
}

int ORV_CDECL SaveExists(int argc, CScriptMachine* vm) {
    NativeCall call(kNs, "Exists", argc, 1, vm);
    const std::string path = SavePath(call, call.String(0));
    if (path.empty()) return call.Code();
    std::string bytes;
    // Only a missing file gives 0. One that is damaged, too large or unreadable gives 1, so a
    // result of 1 does not promise that a read will succeed.
    return ReadWholeFile(path, kMaxFileSize, &bytes) == kFileMissing ? 0 : 1;
}

int ORV_CDECL SaveDelete(int argc, CScriptMachine* vm) {
    NativeCall call(kNs, "Delete", argc, 1, vm);
    const std::string path = SavePath(call, call.String(0));
    if (path.empty()) return call.Code();
    const int removed = RemoveFile(path);
    // A missing file is an ordinary answer and returns without a warning; other failures to remove
    // it are reported.
    if (removed == kFileMissing) return kNotFound;
    return removed == kFileOk ? kOk : call.Fail(kFailed, std_msg::kWriteFailed);
}

}  // namespace orvstd
