// CEngineImageFactory: the engine's image factory. While it exists it is the
// calling thread's image factory, and on construction it gives the thread a
// new image codec of its own (owned by the codec registry, so a plug-in's
// SetImageCodec later frees it).
#pragma once

#include "graphics/image_factory.h"

class CEngineImageFactory : public CImageFactory {
public:
    CEngineImageFactory();
    // Leaves the thread's factory entry empty if it still names this object,
    // so nothing finds a factory that is gone.
    ~CEngineImageFactory() override;

    // Every image the engine makes on this thread (for plug-ins, for fonts'
    // rendered text, for codecs' loaded images) is also reported to the
    // observer, so the plug-in manager knows which ones it may delete.
    typedef void (*CreateObserver)(void* context, CImage* image);
    void SetCreateObserver(CreateObserver observer, void* context);
    CImage* CreateImage() override;

    CEngineImageFactory(const CEngineImageFactory&) = delete;
    CEngineImageFactory& operator=(const CEngineImageFactory&) = delete;

private:
    CreateObserver m_observer = nullptr;
    void* m_observerContext = nullptr;
};
