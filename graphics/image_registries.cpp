/*
 * Keeps one registry of image factories and one of codecs for the whole program. The Current
 * functions return plain pointers, which hold no reference of their own.
 */
#include "graphics/image_registries.h"

namespace {

CThreadRegistry<CImageFactory> g_imageFactories;
CThreadRegistry<CImageCodec> g_imageCodecs;

}  // namespace

CThreadRegistry<CImageFactory>& ImageFactoryRegistry() { return g_imageFactories; }
CThreadRegistry<CImageCodec>& ImageCodecRegistry() { return g_imageCodecs; }

CImageFactory* CurrentImageFactory() { return g_imageFactories.Get().Get(); }
CImageCodec* CurrentImageCodec() { return g_imageCodecs.Get().Get(); }
