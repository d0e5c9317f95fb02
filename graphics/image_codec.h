// CStandardImageCodec: the engine's image codec. It reads BMP, PNG and JPEG
// data (chosen by content, in that order) and writes BMP, PNG and JPEG files
// (chosen by the path's extension). It has no state.
#pragma once

#include "plugin/CImageCodec.h"

class CStandardImageCodec : public CImageCodec {
public:
    int Load(CImage* image, CFile* stream) override;
    int LoadFile(CImage* image, const char* path) override;
    CImage* LoadNew(const char* path) override;
    int Save(CImage* image, const char* path) override;
};
