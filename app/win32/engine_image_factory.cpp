/*
 * Makes images that announce their own creation and deletion. Factory and images share one
 * observer slot, read at the moment of each event, so a changed or cleared observer also applies
 * to images already made.
 */
#include "app/win32/engine_image_factory.h"

#include <new>
#include <utility>

#include "graphics/dib_image.h"
#include "graphics/image_codec.h"
#include "graphics/image_registries.h"

namespace {

// The engine's image with one addition: its deletion is reported, however
// it is deleted (always through the virtual destructor).
class CReportedImage final : public CDIBImage {
public:
    explicit CReportedImage(std::shared_ptr<CEngineImageFactory::Reports> reports) : m_reports(std::move(reports)) {}
    ~CReportedImage() override {
        // Runs before the base destructor, so the image's pixels still exist during the report.
        if (m_reports->observer != nullptr) m_reports->observer->OnImageDeleted(this);
    }

private:
    std::shared_ptr<CEngineImageFactory::Reports> m_reports;
};

}  // namespace

CEngineImageFactory::CEngineImageFactory() : m_reports(std::make_shared<Reports>()) {
    ImageCodecRegistry().Set(SharedPtr<CImageCodec>(new CStandardImageCodec(), true));
    // Registered without ownership: the engine holds the factory as a member, so the registry must
    // not delete it.
    ImageFactoryRegistry().Set(SharedPtr<CImageFactory>(this, false));
}

CEngineImageFactory::~CEngineImageFactory() {
    m_reports->observer = nullptr;
    // A factory registered since then keeps its entry.
    if (ImageFactoryRegistry().Get().Get() == this) ImageFactoryRegistry().Set(SharedPtr<CImageFactory>());
}

void CEngineImageFactory::SetObserver(Observer* observer) { m_reports->observer = observer; }

CImage* CEngineImageFactory::CreateImage() {
    CImage* image = new (std::nothrow) CReportedImage(m_reports);
    if (image != nullptr && m_reports->observer != nullptr) m_reports->observer->OnImageCreated(image);
    return image;
}
