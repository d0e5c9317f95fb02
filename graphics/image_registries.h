// The per-thread services of images: the image factory and the image codec
// registered for each thread. The application registers both for its main
// thread at start-up; a plug-in may replace the codec.
#pragma once

#include "app/thread_registry.h"
#include "graphics/image_factory.h"
#include "plugin/CImageCodec.h"

CThreadRegistry<CImageFactory>& ImageFactoryRegistry();
CThreadRegistry<CImageCodec>& ImageCodecRegistry();

// The calling thread's factory or codec; null when the thread registered none.
CImageFactory* CurrentImageFactory();
CImageCodec* CurrentImageCodec();
