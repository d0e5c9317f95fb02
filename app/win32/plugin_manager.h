// CPlugInManagerImpl: the plug-in manager the engine hands to every plug-in
// module. It creates engine objects in the engine's heap and gives modules
// the engine's back buffer, dirty-rectangle list, script engine and window.
// Plug-ins see only the table of virtual functions (plugin/CPlugInManager.h).
// The objects it creates are tracked, so a destroy slot deletes only a live
// object of its own making, whatever slot a plug-in uses and however often.
#pragma once

#include <stddef.h>

#include <map>

#include "app/win32/engine_image_factory.h"
#include "plugin/CPlugInManager.h"

class CEngine;

class CPlugInManagerImpl final : public CPlugInManager {
public:
    explicit CPlugInManagerImpl(CEngine& engine);
    ~CPlugInManagerImpl() override;

    CFrameClockTimer* CreateTimer() override;
    void DestroyTimer(CFrameClockTimer* timer) override;
    CFile* CreateFile() override;
    void DestroyFile(CFile* file) override;
    // From the calling thread's image factory; null on a thread without one.
    CImage* CreateImage() override;
    void DestroyImage(CImage* image) override;
    CFont* CreateFont() override;
    void DestroyFont(CFont* font) override;
    CDirtyRectList* GetDirtyRectList() override;
    CImage* GetBackBuffer() override;
    CScriptEngine* GetScriptEngine() override;
    CImageCodec* CreateImageCodec() override;
    void DestroyImageCodec(CImageCodec* codec) override;
    // Null is not a codec: it is ignored and logged.
    void SetImageCodec(CImageCodec* codec) override;
    OrvHwnd GetWindowHandle() override;

    // How many objects the manager holds as its own and alive (for checks).
    size_t TrackedCount() const { return m_created.size(); }

    CPlugInManagerImpl(const CPlugInManagerImpl&) = delete;
    CPlugInManagerImpl& operator=(const CPlugInManagerImpl&) = delete;

private:
    typedef void (*Deleter)(void* object);

    // Remembers an object this manager made, with the deleter of its own
    // type. Returns object.
    template <typename T>
    T* Track(T* object);
    // Deletes object if this manager made it and has not deleted it yet;
    // anything else (a second destroy, an object the engine owns, a stray
    // pointer) is left alone and logged. The codec in use is not deleted
    // either: the next image load would run freed code.
    void Destroy(void* object);

    // Follows the images of the thread's engine factory: tracked when made,
    // forgotten when deleted, whoever deletes them.
    class ImageReports final : public CEngineImageFactory::Observer {
    public:
        explicit ImageReports(CPlugInManagerImpl& manager) : m_manager(manager) {}
        void OnImageCreated(CImage* image) override;
        void OnImageDeleted(CImage* image) override;

    private:
        CPlugInManagerImpl& m_manager;
    };

    CEngine& m_engine;
    // The thread's engine factory, which reports every image it makes and
    // deletes.
    CEngineImageFactory* m_factory = nullptr;
    ImageReports m_imageReports{*this};
    // Every object handed out by a create slot and not yet destroyed. Any
    // destroy slot takes any of them, as plug-ins rely on.
    std::map<void*, Deleter> m_created;
};
