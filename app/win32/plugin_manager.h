// CPlugInManagerImpl: the plug-in manager the engine hands to every plug-in
// module. It creates engine objects in the engine's heap and gives modules
// the engine's back buffer, dirty-rectangle list, script engine and window.
// Plug-ins see only the table of virtual functions (plugin/CPlugInManager.h).
#pragma once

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

    CPlugInManagerImpl(const CPlugInManagerImpl&) = delete;
    CPlugInManagerImpl& operator=(const CPlugInManagerImpl&) = delete;

private:
    CEngine& m_engine;
};
