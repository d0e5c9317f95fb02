// Images: the back buffer's handle, loading, making, freeing, sizes, saving.
#include <string.h>

#include "draw_functions.h"
#include "draw_messages.h"
#include "draw_state.h"
#include "native_call.h"

namespace draw {

// Needs no manager because the handle is a constant; the back buffer itself is looked up only when
// a later call uses the handle.
int ORV_CDECL Screen(int argc, CScriptMachine* vm) {
    NativeCall call("Screen", argc, 0, vm, false);
    return call.Ok() ? HandleTable::kScreenHandle : call.Code();
}

int ORV_CDECL Load(int argc, CScriptMachine* vm) {
    NativeCall call("Load", argc, 1, vm);
    const char* path = call.String(0);
    if (!call.Ok()) return call.Code();
    // From here until Keep the image belongs to this function, so each failure path has to destroy
    // it.
    CImage* image = call.Manager()->CreateImage();
    if (image == nullptr) return call.Fail(kFailed, draw_msg::kMakeFailed);
    // The image's load goes through the engine's codec and file stream, so
    // a file missing on disk is taken from the .pak of its directory.
    if (image->LoadFromFile(path) != 0 || image->GetFormat() == ORV_PIXEL_NONE || image->GetBits() == nullptr) {
        call.Manager()->DestroyImage(image);
        return call.FailWith(kFailed, draw_msg::kLoadFailed, path);
    }
    // Keep takes over the image and destroys it itself when the table is full, so nothing is left
    // to release here.
    return call.Keep(kKindImage, image);
}

int ORV_CDECL Create(int argc, CScriptMachine* vm) {
    NativeCall call("Create", argc, 3, vm);
    const int width = call.Int(0), height = call.Int(1), format = call.Int(2);
    if (!call.Ok()) return call.Code();
    // Checked before an image is made, so a bad size costs no object and needs no cleanup.
    if (width < 1 || height < 1 || width > kMaxImageSide || height > kMaxImageSide) {
        return call.Fail(kBadValue, draw_msg::kBadSize);
    }
    // The range test relies on the accepted formats being numbered consecutively from
    // ORV_PIXEL_GRAY8 to ORV_PIXEL_BGRA32.
    if (format < ORV_PIXEL_GRAY8 || format > ORV_PIXEL_BGRA32) return call.Fail(kBadValue, draw_msg::kBadFormat);
    CImage* image = call.Manager()->CreateImage();
    if (image == nullptr) return call.Fail(kFailed, draw_msg::kMakeFailed);
    if (image->Create(width, height, format) != 0 || image->GetBits() == nullptr) {
        call.Manager()->DestroyImage(image);
        return call.Fail(kFailed, draw_msg::kMakeFailed);
    }
    // New pixels are undefined: start from black (transparent black with
    // alpha), so a fresh image draws the same every run.
    memset(image->GetBits(), 0, static_cast<size_t>(image->GetPitch()) * static_cast<size_t>(height));
    return call.Keep(kKindImage, image);
}

// Destroys the object behind a handle by its kind, then retires the handle. Freeing the same
// handle twice reports kBadHandle, since Remove has moved the slot's generation on.
int ORV_CDECL Free(int argc, CScriptMachine* vm) {
    NativeCall call("Free", argc, 1, vm);
    const int handle = call.Handle(0);
    if (!call.Ok()) return call.Code();
    HandleTable& handles = State().handles;
    HandleEntry* entry = handles.Find(handle);
    if (entry == nullptr) return call.FailWith(kBadHandle, draw_msg::kBadHandle, std::to_string(handle));
    // The engine owns the back buffer, so its handle stays valid for scripts.
    if (entry->kind == kKindScreen) return call.Fail(kBadValue, draw_msg::kScreenNotFreed);
    if (entry->kind == kKindImage) call.Manager()->DestroyImage(static_cast<CImage*>(entry->object));
    if (entry->kind == kKindFont) call.Manager()->DestroyFont(static_cast<CFont*>(entry->object));
    // Comes after the destroy calls because Remove clears the entry's kind and object pointer.
    handles.Remove(handle);
    return kOk;
}

int ORV_CDECL GetWidth(int argc, CScriptMachine* vm) {
    NativeCall call("GetWidth", argc, 1, vm);
    CImage* image = call.Image(0);
    // A failed lookup leaves image null, so Ok() must be tested before it is used.
    return call.Ok() ? image->GetWidth() : call.Code();
}

int ORV_CDECL GetHeight(int argc, CScriptMachine* vm) {
    NativeCall call("GetHeight", argc, 1, vm);
    CImage* image = call.Image(0);
    return call.Ok() ? image->GetHeight() : call.Code();
}

int ORV_CDECL Save(int argc, CScriptMachine* vm) {
    NativeCall call("Save", argc, 2, vm);
    CImage* image = call.Image(0);
    const char* path = call.String(1);
    if (!call.Ok()) return call.Code();
    const int saved = image->SaveToFile(path);
    // SaveToFile's own result is appended to the path in the warning, because the script receives
    // only kFailed.
    if (saved != 0) return call.FailWith(kFailed, draw_msg::kSaveFailed, std::string(path) + ", " + std::to_string(saved));
    return kOk;
}

}  // namespace draw
