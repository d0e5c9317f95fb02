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

    CEngineImageFactory(const CEngineImageFactory&) = delete;
    CEngineImageFactory& operator=(const CEngineImageFactory&) = delete;
};
