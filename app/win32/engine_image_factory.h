// CEngineImageFactory: the engine's image factory. While it exists it is the
// calling thread's image factory, and on construction it gives the thread a
// new image codec of its own (owned by the codec registry, so a plug-in's
// SetImageCodec later frees it).
#pragma once

#include <memory>

#include "graphics/image_factory.h"

class CEngineImageFactory : public CImageFactory {
public:
    CEngineImageFactory();
    // Leaves the thread's factory entry empty if it still names this object,
    // so nothing finds a factory that is gone. Images it made may outlive it;
    // they then report to nobody.
    ~CEngineImageFactory() override;

    // Every image the engine makes on this thread (for plug-ins, for fonts'
    // rendered text, for codecs' loaded images) is reported to the observer
    // when it is made and again when it is deleted, by whoever deletes it
    // (a plug-in through the manager, or the engine itself, as a font does
    // with its supersampled text and a codec with the image of a failed
    // load). So the plug-in manager knows which ones are alive.
    class Observer {
    public:
        virtual void OnImageCreated(CImage* image) = 0;
        virtual void OnImageDeleted(CImage* image) = 0;

    protected:
        ~Observer() {}
    };
    // Null stops the reports.
    void SetObserver(Observer* observer);
    CImage* CreateImage() override;

    CEngineImageFactory(const CEngineImageFactory&) = delete;
    CEngineImageFactory& operator=(const CEngineImageFactory&) = delete;

    // Where the images of one factory send their reports; shared by the
    // factory and its images, so an image that outlives the factory finds it
    // emptied rather than gone.
    struct Reports {
        Observer* observer = nullptr;
    };

private:
    std::shared_ptr<Reports> m_reports;
};
