// CPlugInManager: what the engine offers plug-in modules beyond the script
// engine. A module that exports "SetPlugInManager" (SetPlugInManagerProc
// below) receives it once, after the program loaded and
// before the script function "Initialize" runs; it stays valid until the
// module's "UninitializeScript".
//
// Through it a module creates timers, files, images, fonts and image codecs,
// reaches the back buffer, the dirty-rectangle list, the script engine and the
// main window, and may replace the image codec of the engine thread.
//
// Objects a Create operation returns are made in the engine's heap: give them
// back to any of the Destroy operations (2, 4, 6, 8 and 13 all delete through
// the object's virtual destructor), never to the module's own delete. Objects
// that are only returned (back buffer, dirty-rectangle list, script engine)
// belong to the engine. Create operations return null when memory runs out.
//
// Call every operation on the engine thread only. The table of virtual
// functions below is fixed; the destructor is the first entry (two table
// entries under the GCC C++ ABI) and is for the engine alone.
//
// CreateFile and CreateFont share their names with macros of <windows.h>:
// a module that includes it should include this header first, or #undef
// those macros, so that every translation unit sees the same names.
#ifndef ORV_PLUGIN_CPLUGINMANAGER_H
#define ORV_PLUGIN_CPLUGINMANAGER_H

#include "CDirtyRectList.h"
#include "CFile.h"
#include "CFont.h"
#include "CFrameClockTimer.h"
#include "CImage.h"
#include "CImageCodec.h"
#include "CScriptEngine.h"
#include "orv_types.h"

class CPlugInManager {
public:
    /* 0 */ virtual ~CPlugInManager() {}
    // A stop-watch on the frame clock, started at the current frame time.
    /* 1 */ virtual CFrameClockTimer* CreateTimer() = 0;
    /* 2 */ virtual void DestroyTimer(CFrameClockTimer* timer) = 0;
    // A closed file stream.
    /* 3 */ virtual CFile* CreateFile() = 0;
    /* 4 */ virtual void DestroyFile(CFile* file) = 0;
    // An empty image from the engine thread's image factory.
    /* 5 */ virtual CImage* CreateImage() = 0;
    /* 6 */ virtual void DestroyImage(CImage* image) = 0;
    // A font with the default settings.
    /* 7 */ virtual CFont* CreateFont() = 0;
    /* 8 */ virtual void DestroyFont(CFont* font) = 0;
    // The engine's list: add every back-buffer rectangle you change.
    /* 9 */ virtual CDirtyRectList* GetDirtyRectList() = 0;
    // The back buffer. The object stays the same for the whole run, but its
    // pixels move when the screen is resized: fetch GetBits again after that.
    /* 10 */ virtual CImage* GetBackBuffer() = 0;
    /* 11 */ virtual CScriptEngine* GetScriptEngine() = 0;
    // A new BMP, PNG and JPEG codec.
    /* 12 */ virtual CImageCodec* CreateImageCodec() = 0;
    /* 13 */ virtual void DestroyImageCodec(CImageCodec* codec) = 0;
    // Makes codec (not null) the engine thread's image codec. The engine does
    // not take ownership: the codec must stay valid until the process ends.
    /* 14 */ virtual void SetImageCodec(CImageCodec* codec) = 0;
    // The main window (HWND).
    /* 15 */ virtual OrvHwnd GetWindowHandle() = 0;
};

// The export "SetPlugInManager" (the same type as in CScriptEngine.h).
typedef void(ORV_CDECL* SetPlugInManagerProc)(CPlugInManager* manager);

#endif
