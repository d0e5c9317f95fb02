// The per-thread services of images: the image factory and the image codec
// registered for the calling thread.
#pragma once

class CImageFactory;
class CImageCodec;

// The calling thread's factory or codec; null when the thread registered none.
CImageFactory* CurrentImageFactory();
CImageCodec* CurrentImageCodec();
