#include "app/win32/plugin_manager.h"

#include <new>

#include "app/app_registry.h"
#include "app/debug_log.h"
#include "app/win32/engine.h"
#include "app/win32/engine_image_factory.h"
#include "app/win32/engine_messages.h"
#include "graphics/gdi_font.h"
#include "graphics/image_codec.h"
#include "graphics/image_registries.h"

// The engine's header brings <windows.h>, whose CreateFile and CreateFont
// macros would rename two of the manager's operations below.
#undef CreateFile
#undef CreateFont

// Images reach plug-ins not only from CreateImage but also from fonts
// (Render) and codecs (LoadNew), all made by the thread's engine factory:
// each is tracked as the manager's own, so a plug-in frees it through a
// destroy slot. The engine deletes some of them itself (a font's
// supersampled text, a codec's image of a failed load); the factory reports
// those deletions too, so their addresses are forgotten at once and a later
// destroy of a stale pointer cannot free memory a second time.
CPlugInManagerImpl::CPlugInManagerImpl(CEngine& engine) : m_engine(engine) {
    m_factory = dynamic_cast<CEngineImageFactory*>(CurrentImageFactory());
    if (m_factory != nullptr) m_factory->SetObserver(&m_imageReports);
}

// Objects a plug-in never destroyed stay alive: the plug-in may still hold
// them (a codec set with SetImageCodec lives for the rest of the process).
CPlugInManagerImpl::~CPlugInManagerImpl() {
    if (m_factory != nullptr) m_factory->SetObserver(nullptr);
}

template <typename T>
T* CPlugInManagerImpl::Track(T* object) {
    if (object == nullptr) return nullptr;
    m_created[object] = [](void* p) { delete static_cast<T*>(p); };
    return object;
}

void CPlugInManagerImpl::ImageReports::OnImageCreated(CImage* image) { m_manager.Track(image); }

void CPlugInManagerImpl::ImageReports::OnImageDeleted(CImage* image) { m_manager.m_created.erase(image); }

void CPlugInManagerImpl::Destroy(void* object) {
    if (object == nullptr) return;
    auto it = m_created.find(object);
    // The back buffer comes from the same factory but is the screen's.
    if (object == static_cast<void*>(GetBackBuffer())) it = m_created.end();
    if (it == m_created.end()) {
        DebugLog().WriteLine(engine_messages::kDestroyUnknownObject);
        return;
    }
    // A codec the plug-in made and then installed stays its own, but it may
    // be destroyed only once another codec has taken its place.
    if (object == static_cast<void*>(CurrentImageCodec())) {
        DebugLog().WriteLine("CPlugInManager : the image codec in use cannot be destroyed; ignored");
        return;
    }
    const Deleter deleter = it->second;
    m_created.erase(it);
    deleter(object);
}

CFrameClockTimer* CPlugInManagerImpl::CreateTimer() { return Track(new (std::nothrow) CFrameClockTimer()); }

void CPlugInManagerImpl::DestroyTimer(CFrameClockTimer* timer) { Destroy(timer); }

CFile* CPlugInManagerImpl::CreateFile() { return Track(new (std::nothrow) CFile()); }

void CPlugInManagerImpl::DestroyFile(CFile* file) { Destroy(file); }

CImage* CPlugInManagerImpl::CreateImage() {
    CImageFactory* factory = CurrentImageFactory();
    return factory != nullptr ? Track(factory->CreateImage()) : nullptr;
}

void CPlugInManagerImpl::DestroyImage(CImage* image) { Destroy(image); }

CFont* CPlugInManagerImpl::CreateFont() { return Track<CFont>(new (std::nothrow) CGdiFont()); }

void CPlugInManagerImpl::DestroyFont(CFont* font) { Destroy(font); }

CDirtyRectList* CPlugInManagerImpl::GetDirtyRectList() { return &m_engine.GetDirtyRectList(); }

CImage* CPlugInManagerImpl::GetBackBuffer() { return m_engine.GetScreen().GetBackBuffer().Get(); }

CScriptEngine* CPlugInManagerImpl::GetScriptEngine() { return &m_engine.GetScriptEngine(); }

CImageCodec* CPlugInManagerImpl::CreateImageCodec() {
    return Track<CImageCodec>(new (std::nothrow) CStandardImageCodec());
}

void CPlugInManagerImpl::DestroyImageCodec(CImageCodec* codec) { Destroy(codec); }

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
