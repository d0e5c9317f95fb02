#include "app/win32/plugin_manager.h"

#include <new>

#include "app/app_registry.h"
#include "app/debug_log.h"
#include "app/win32/engine.h"
#include "graphics/gdi_font.h"
#include "graphics/image_codec.h"
#include "graphics/image_registries.h"

// The engine's header brings <windows.h>, whose CreateFile and CreateFont
// macros would rename two of the manager's operations below.
#undef CreateFile
#undef CreateFont

CPlugInManagerImpl::CPlugInManagerImpl(CEngine& engine) : m_engine(engine) {}

CPlugInManagerImpl::~CPlugInManagerImpl() {}

CFrameClockTimer* CPlugInManagerImpl::CreateTimer() { return new (std::nothrow) CFrameClockTimer(); }

void CPlugInManagerImpl::DestroyTimer(CFrameClockTimer* timer) { delete timer; }

CFile* CPlugInManagerImpl::CreateFile() { return new (std::nothrow) CFile(); }

void CPlugInManagerImpl::DestroyFile(CFile* file) { delete file; }

CImage* CPlugInManagerImpl::CreateImage() {
    CImageFactory* factory = CurrentImageFactory();
    return factory != nullptr ? factory->CreateImage() : nullptr;
}

void CPlugInManagerImpl::DestroyImage(CImage* image) { delete image; }

CFont* CPlugInManagerImpl::CreateFont() { return new (std::nothrow) CGdiFont(); }

void CPlugInManagerImpl::DestroyFont(CFont* font) { delete font; }

CDirtyRectList* CPlugInManagerImpl::GetDirtyRectList() { return &m_engine.GetDirtyRectList(); }

CImage* CPlugInManagerImpl::GetBackBuffer() { return m_engine.GetScreen().GetBackBuffer().Get(); }

CScriptEngine* CPlugInManagerImpl::GetScriptEngine() { return &m_engine.GetScriptEngine(); }

CImageCodec* CPlugInManagerImpl::CreateImageCodec() { return new (std::nothrow) CStandardImageCodec(); }

void CPlugInManagerImpl::DestroyImageCodec(CImageCodec* codec) { delete codec; }

void CPlugInManagerImpl::SetImageCodec(CImageCodec* codec) {
    if (codec == nullptr) {
        // Images could no longer be loaded or saved at all: keep the codec.
        DebugLog().WriteLine("CPlugInManager : SetImageCodec(null) ignored; the image codec is unchanged");
        return;
    }
    // The plug-in keeps ownership. Replacing the entry frees the codec the
    // engine registered, which only the registry owned.
    ImageCodecRegistry().Set(SharedPtr<CImageCodec>(codec, false));
}

OrvHwnd CPlugInManagerImpl::GetWindowHandle() { return m_engine.GetHwnd(); }
