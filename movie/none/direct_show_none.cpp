// Builds without DirectShow: COM never makes a filter graph there, so the
// player never reaches these with a real pointer. Every call answers that
// nothing is available; the conversion of file names still works (bytes
// widened one to one) so that the player's checks behave the same.
#include <string.h>

#include "movie/direct_show.h"
#include "platform/thread.h"

namespace {

const int32_t kNone = dshow::kNotImplemented;

class CNoDirectShow : public CDirectShow {
public:
    int32_t QueryInterface(IGraphBuilder*, const OrvGuid&, void** out) override {
        *out = nullptr;
        return kNone;
    }
    void AddRef(void*) override {}
    void Release(void*) override {}
    int32_t AddVideoRenderer(IGraphBuilder*) override { return kNone; }
    int32_t RenderFile(IGraphBuilder*, const uint16_t*) override { return kNone; }
    int32_t Run(IMediaControl*) override { return kNone; }
    int32_t GetState(IMediaControl*, int32_t, int32_t* state) override {
        *state = dshow::kStateStopped;
        return kNone;
    }
    int32_t GetEventHandle(IMediaEvent*, OrvHandle* handle) override {
        *handle = nullptr;
        return kNone;
    }
    int32_t GetEvent(IMediaEvent*, int32_t* code, intptr_t* param1, intptr_t* param2, int32_t) override {
        *code = 0;
        *param1 = 0;
        *param2 = 0;
        return kNone;
    }
    int32_t FreeEventParams(IMediaEvent*, int32_t, intptr_t, intptr_t) override { return kNone; }
    int32_t PutAutoShow(IVideoWindow*, bool) override { return kNone; }
    int32_t PutOwner(IVideoWindow*, OrvHwnd) override { return kNone; }
    int32_t PutMessageDrain(IVideoWindow*, OrvHwnd) override { return kNone; }
    int32_t PutWindowStyle(IVideoWindow*, int32_t) override { return kNone; }
    int32_t SetWindowPosition(IVideoWindow*, int32_t, int32_t, int32_t, int32_t) override { return kNone; }
    int32_t PutVisible(IVideoWindow*, bool) override { return kNone; }
    bool IsSignalled(OrvHandle) override { return false; }
    // No windows here: a plain wait.
    bool WaitAnswering(OrvHandle event, OrvDword ms) override { return os::EventWait(event, ms); }
    bool GetClientSize(OrvHwnd, int32_t*, int32_t*) override { return false; }
    void InvalidateClient(OrvHwnd) override {}
    bool AnsiToUtf16(const char* text, uint16_t* out, int capacity) override {
        const size_t length = strlen(text);
        if ((size_t)capacity < length + 1) return false;
        for (size_t i = 0; i <= length; ++i) out[i] = (unsigned char)text[i];
        return true;
    }
};

}  // namespace

CDirectShow& SystemDirectShow() {
    static CNoDirectShow none;
    return none;
}
