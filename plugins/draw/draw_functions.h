// The script functions of the "Draw" namespace, one file per group. Each
// takes the argument count and the machine and returns a handle, a value or
// a result code (draw_api.h); docs/drawing-plugin.md describes them.
#pragma once

#include "CScriptMachine.h"

namespace draw {

// image_functions.cpp
int ORV_CDECL Screen(int argc, CScriptMachine* vm);
int ORV_CDECL Load(int argc, CScriptMachine* vm);
int ORV_CDECL Create(int argc, CScriptMachine* vm);
int ORV_CDECL Free(int argc, CScriptMachine* vm);
int ORV_CDECL GetWidth(int argc, CScriptMachine* vm);
int ORV_CDECL GetHeight(int argc, CScriptMachine* vm);
int ORV_CDECL Save(int argc, CScriptMachine* vm);

// blit_functions.cpp
int ORV_CDECL Blit(int argc, CScriptMachine* vm);
int ORV_CDECL BlitPart(int argc, CScriptMachine* vm);
int ORV_CDECL BlitStretch(int argc, CScriptMachine* vm);
int ORV_CDECL Mask(int argc, CScriptMachine* vm);

// shape_functions.cpp
int ORV_CDECL Fill(int argc, CScriptMachine* vm);
int ORV_CDECL Frame(int argc, CScriptMachine* vm);
int ORV_CDECL Mosaic(int argc, CScriptMachine* vm);
int ORV_CDECL SetPixel(int argc, CScriptMachine* vm);
int ORV_CDECL GetPixel(int argc, CScriptMachine* vm);

// text_functions.cpp
int ORV_CDECL CreateFont(int argc, CScriptMachine* vm);
int ORV_CDECL Text(int argc, CScriptMachine* vm);
int ORV_CDECL TextImage(int argc, CScriptMachine* vm);

}  // namespace draw
