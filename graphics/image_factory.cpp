/*
 * Creates CDIBImage objects; a derived factory can override CreateImage to supply another kind.
 */
#include "graphics/image_factory.h"

#include "graphics/dib_image.h"

CImageFactory::~CImageFactory() {}

CImage* CImageFactory::CreateImage() { return new CDIBImage(); }
