// Fonts and text: text drawn in a colour, or rendered once into a coverage
// image that is drawn (Mask, Blit) as often as needed.
#include <string.h>

#include "draw_functions.h"
#include "draw_messages.h"
#include "geometry.h"
#include "handle_table.h"
#include "native_call.h"

namespace draw {

namespace {

// A new Gray8 coverage image of the text (the caller owns it), or null
// after reporting the failure.
CImage* RenderText(NativeCall& call, CFont* font, int style, const char* text) {
    CImage* mask = (style & kStyleSmooth) ? font->RenderSmooth(text) : font->Render(text);
    if (mask == nullptr) call.Fail(kFailed, draw_msg::kFontFailed);
    return mask;
}

}  // namespace

int ORV_CDECL CreateFont(int argc, CScriptMachine* vm) {
    NativeCall call("CreateFont", argc, 3, vm);
    const char* face = call.String(0);
    const int height = call.Int(1), style = call.Int(2);
    if (!call.Ok()) return call.Code();
    if (strlen(face) >= CFont::kFaceNameSize) return call.Fail(kBadValue, draw_msg::kFaceTooLong);
    if (height < 1 || height > kMaxFontHeight) return call.Fail(kBadValue, draw_msg::kBadSize);
    if ((style & ~kStyleAll) != 0) return call.Fail(kBadValue, draw_msg::kBadStyle);
    CFont* font = call.Manager()->CreateFont();
    if (font == nullptr) return call.Fail(kFailed, draw_msg::kFontFailed);
    // An empty face keeps the engine's default face.
    if (face[0] != '\0') font->SetFaceName(face);
    font->SetHeight(height);
    if (style & kStyleBold) font->SetWeight(kBoldWeight);
    font->SetItalic((style & kStyleItalic) != 0);
    font->SetUnderline((style & kStyleUnderline) != 0);
    font->SetStrikeOut((style & kStyleStrikeOut) != 0);
    return call.Keep(kKindFont, font, style);
}

int ORV_CDECL Text(int argc, CScriptMachine* vm) {
    NativeCall call("Text", argc, 6, vm);
    bool toScreen = false;
    CImage* dst = call.Image(0, &toScreen);
    const int x = call.Int(1), y = call.Int(2);
    int style = 0;
    CFont* font = call.Font(3, &style);
    const char* text = call.String(4);
    const OrvColor color = static_cast<OrvColor>(call.Int(5));
    if (!call.Ok()) return call.Code();
    CImage* mask = RenderText(call, font, style, text);
    if (mask == nullptr) return call.Code();
    const OrvRect rect = RectOf(x, y, mask->GetWidth(), mask->GetHeight());
    const int result = dst->FillMask(color, mask, &rect, nullptr);
    call.Manager()->DestroyImage(mask);
    if (result == kOk && toScreen) MarkDirty(call.Manager(), dst, rect);
    return result;
}

int ORV_CDECL TextImage(int argc, CScriptMachine* vm) {
    NativeCall call("TextImage", argc, 2, vm);
    int style = 0;
    CFont* font = call.Font(0, &style);
    const char* text = call.String(1);
    if (!call.Ok()) return call.Code();
    CImage* mask = RenderText(call, font, style, text);
    if (mask == nullptr) return call.Code();
    return call.Keep(kKindImage, mask);
}

}  // namespace draw
