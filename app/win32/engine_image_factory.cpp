#include "app/win32/engine_image_factory.h"

#include "graphics/image_codec.h"
#include "graphics/image_registries.h"

CEngineImageFactory::CEngineImageFactory() {
    ImageCodecRegistry().Set(SharedPtr<CImageCodec>(new CStandardImageCodec(), true));
    ImageFactoryRegistry().Set(SharedPtr<CImageFactory>(this, false));
}

CEngineImageFactory::~CEngineImageFactory() {
    if (ImageFactoryRegistry().Get().Get() == this) ImageFactoryRegistry().Set(SharedPtr<CImageFactory>());
}

void CEngineImageFactory::SetCreateObserver(CreateObserver observer, void* context) {
    m_observer = observer;
    m_observerContext = context;
}

CImage* CEngineImageFactory::CreateImage() {
    CImage* image = CImageFactory::CreateImage();
    if (image != nullptr && m_observer != nullptr) m_observer(m_observerContext, image);
    return image;
}
