// CImageFactory: makes the engine's images. The application registers one
// per thread (see image_registries.h); anything that needs a new image asks
// the calling thread's factory.
#pragma once

#include "plugin/CImage.h"

class CImageFactory {
public:
    virtual ~CImageFactory();
    // A new, empty, heap-backed CDIBImage (format None). The caller owns it
    // (hold it in a SharedPtr to share it, or delete it).
    virtual CImage* CreateImage();
};
