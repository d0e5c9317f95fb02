// DirectShow through its COM interfaces, and the USER32 and KERNEL32 calls
// around it.
#include <windows.h>
#include <dshow.h>

#include "movie/direct_show.h"

static_assert(sizeof(uint16_t) == sizeof(WCHAR), "file names are UTF-16");

namespace {

// Holds no state, so the player's thread and its release threads can use the one instance
// together. COM results go back unchanged because callers tell them apart: Start takes kOk as
// running at once, but polls on other success codes.
class CSystemDirectShow : public CDirectShow {
public:
    int32_t QueryInterface(IGraphBuilder* graph, const OrvGuid& iid, void** out) override {
        *out = nullptr;
        HRESULT result = graph->QueryInterface(reinterpret_cast<const IID&>(iid), out);
        // CreateGraph ignores the results and only tests the pointers, so a failure has to read as
        // null.
        if (FAILED(result)) *out = nullptr;
        return result;
    }
    // The void pointer must be a COM interface pointer; each begins with IUnknown, which makes the
    // cast valid.
    void AddRef(void* object) override {
        if (object != nullptr) static_cast<IUnknown*>(object)->AddRef();
    }
    void Release(void* object) override {
        if (object != nullptr) static_cast<IUnknown*>(object)->Release();
    }

    int32_t AddVideoRenderer(IGraphBuilder* graph) override {
        IBaseFilter* renderer = nullptr;
        // The ids of this file, not the system library's: that library is
        // one object holding every DirectShow id (tens of kilobytes).
        HRESULT result = CoCreateInstance(reinterpret_cast<const CLSID&>(dshow::kClsidVideoRenderer), nullptr,
                                          CLSCTX_INPROC_SERVER, reinterpret_cast<const IID&>(dshow::kIidBaseFilter),
                                          reinterpret_cast<void**>(&renderer));
        // Nothing was created, so there is nothing to release; Play ignores this result and
        // RenderFile picks a renderer.
        if (FAILED(result)) return result;
        result = graph->AddFilter(renderer, L"Video Renderer");
        // The graph holds its own reference.
        renderer->Release();
        return result;
    }
    int32_t RenderFile(IGraphBuilder* graph, const uint16_t* name) override {
        return graph->RenderFile(reinterpret_cast<LPCWSTR>(name), nullptr);
    }

    int32_t Run(IMediaControl* control) override { return control->Run(); }
    int32_t GetState(IMediaControl* control, int32_t timeoutMs, int32_t* state) override {
        // A defined start value: if the call fails without writing a state, the caller reads
        // stopped.
        OAFilterState value = State_Stopped;
        HRESULT result = control->GetState(timeoutMs, &value);
        *state = (int32_t)value;
        return result;
    }

    int32_t GetEventHandle(IMediaEvent* events, OrvHandle* handle) override {
        OAEVENT value = 0;
        // The handle stays the graph's own; callers may wait on it but must not close it.
        HRESULT result = events->GetEventHandle(&value);
        *handle = SUCCEEDED(result) ? reinterpret_cast<OrvHandle>(value) : nullptr;
        return result;
    }
    int32_t GetEvent(IMediaEvent* events, int32_t* code, intptr_t* param1, intptr_t* param2,
                     int32_t timeoutMs) override {
        long value = 0;
        LONG_PTR first = 0;
        LONG_PTR second = 0;
        // With a timeout of 0 an empty queue fails at once, which is what ends the loop in Update.
        HRESULT result = events->GetEvent(&value, &first, &second, timeoutMs);
        *code = (int32_t)value;
        *param1 = first;
        *param2 = second;
        return result;
    }
    // Frees what the event's parameters may own, such as strings, so it is due once after each
    // successful GetEvent.
    int32_t FreeEventParams(IMediaEvent* events, int32_t code, intptr_t param1, intptr_t param2) override {
        return events->FreeEventParams(code, param1, param2);
    }

    int32_t PutAutoShow(IVideoWindow* window, bool show) override { return window->put_AutoShow(Flag(show)); }
    // A null owner detaches the video window; Stop does this before the graph is released.
    int32_t PutOwner(IVideoWindow* window, OrvHwnd owner) override {
        return window->put_Owner(reinterpret_cast<OAHWND>(owner));
    }
    int32_t PutMessageDrain(IVideoWindow* window, OrvHwnd drain) override {
        return window->put_MessageDrain(reinterpret_cast<OAHWND>(drain));
    }
    int32_t PutWindowStyle(IVideoWindow* window, int32_t style) override { return window->put_WindowStyle(style); }
    int32_t SetWindowPosition(IVideoWindow* window, int32_t left, int32_t top, int32_t width,
                              int32_t height) override {
        return window->SetWindowPosition(left, top, width, height);
    }
    int32_t PutVisible(IVideoWindow* window, bool visible) override { return window->put_Visible(Flag(visible)); }

    bool IsSignalled(OrvHandle handle) override {
        // A timeout of 0 makes this a poll that never blocks the frame.
        return handle != nullptr && WaitForSingleObject(static_cast<HANDLE>(handle), 0) == WAIT_OBJECT_0;
    }
    // Releasing a graph on another thread can send messages to windows of this thread, and the
    // sender blocks until they are answered. A plain wait here would hold up both threads until
    // the limit.
    bool WaitAnswering(OrvHandle event, OrvDword ms) override {
        HANDLE handle = static_cast<HANDLE>(event);
        const DWORD start = GetTickCount();
        for (;;) {
            // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
            // gives 32 ms.
            const DWORD waited = GetTickCount() - start;
            // One last look at the event once the time is used up. It also keeps ms - waited below
            // from wrapping, and makes a limit of 0 a plain poll.
            if (waited >= ms) return WaitForSingleObject(handle, 0) == WAIT_OBJECT_0;
            const DWORD woke = MsgWaitForMultipleObjects(1, &handle, FALSE, ms - waited, QS_SENDMESSAGE);
            if (woke == WAIT_OBJECT_0) return true;
            // WAIT_OBJECT_0 + 1, one past the single handle, means a sent message is waiting; a
            // timeout or a failed wait ends here.
            if (woke != WAIT_OBJECT_0 + 1) return false;
            // Only the sent messages are handled; posted ones (the player's
            // input) stay queued for the main loop.
            MSG message;
            // Peeking is what delivers sent messages to their window procedures; the loop then
            // waits for the remaining time only.
            PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        }
    }
    bool GetClientSize(OrvHwnd window, int32_t* width, int32_t* height) override {
        RECT rect = {0, 0, 0, 0};
        // On failure width and height stay unwritten, so callers must check the result, as
        // FitVideoWindow does.
        if (!GetClientRect(static_cast<HWND>(window), &rect)) return false;
        *width = rect.right - rect.left;
        *height = rect.bottom - rect.top;
        return true;
    }
    void InvalidateClient(OrvHwnd window) override {
        // A null window would invalidate every window of the desktop.
        if (window != nullptr) InvalidateRect(static_cast<HWND>(window), nullptr, FALSE);
    }
    bool AnsiToUtf16(const char* text, uint16_t* out, int capacity) override {
        // The length -1 converts the terminator too, so it needs room as well: a 5-letter ASCII
        // name takes 6 units. A buffer that is too small yields 0, hence false, and Play refuses
        // the name.
        return MultiByteToWideChar(CP_ACP, 0, text, -1, reinterpret_cast<LPWSTR>(out), capacity) > 0;
    }

private:
    // Automation's true is -1, not 1, so a bool must not be passed on directly.
    static long Flag(bool value) { return value ? OATRUE : OAFALSE; }
};

}  // namespace

CDirectShow& SystemDirectShow() {
    // Built on the first call and shared by every later one.
    static CSystemDirectShow system;
    return system;
}
