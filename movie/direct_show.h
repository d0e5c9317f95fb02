// The DirectShow and window calls the movie player makes, on the player's
// interface pointers, returning the HRESULT where the call has one. The
// Windows side calls the real COM interfaces and USER32; builds without
// DirectShow never obtain a graph (COM has no class for it there), so their
// side only answers that nothing is available. Tests pass their own.
#pragma once

#include <stdint.h>

#include "platform/com.h"
#include "plugin/orv_types.h"

// The DirectShow interfaces. Declared, not defined: on Windows they are the
// real ones of <dshow.h>; elsewhere they stay opaque.
struct IGraphBuilder;
struct IMediaControl;
struct IMediaEvent;
struct IVideoWindow;

namespace dshow {

extern const OrvGuid kClsidFilterGraph;
extern const OrvGuid kIidGraphBuilder;
extern const OrvGuid kIidMediaControl;
extern const OrvGuid kIidMediaEvent;
extern const OrvGuid kIidVideoWindow;
extern const OrvGuid kClsidVideoRenderer;
extern const OrvGuid kIidBaseFilter;

// Results with a meaning of their own.
const int32_t kOk = 0;                                       // S_OK
const int32_t kFalse = 1;                                    // S_FALSE
const int32_t kStateIntermediate = 0x00040237;               // VFW_S_STATE_INTERMEDIATE
const int32_t kFail = (int32_t)0x80004005;                   // E_FAIL
const int32_t kNotImplemented = (int32_t)0x80004001;         // E_NOTIMPL
const int32_t kFileNotFound = (int32_t)0x80070002;           // HRESULT of ERROR_FILE_NOT_FOUND
const int32_t kPathNotFound = (int32_t)0x80070003;           // HRESULT of ERROR_PATH_NOT_FOUND
const int32_t kCannotRender = (int32_t)0x80040218;           // VFW_E_CANNOT_RENDER

// Filter states of IMediaControl::GetState.
const int32_t kStateStopped = 0;
const int32_t kStatePaused = 1;
const int32_t kStateRunning = 2;

// Event codes of IMediaEvent::GetEvent.
const int32_t kEventComplete = 1;    // EC_COMPLETE
const int32_t kEventUserAbort = 2;   // EC_USERABORT
const int32_t kEventErrorAbort = 3;  // EC_ERRORABORT

// WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN: the video window's style
// inside the main window.
const int32_t kChildWindowStyle = 0x46000000;

// Longest file name the player hands to RenderFile, in UTF-16 units with
// the terminating NUL (MAX_PATH).
const int kNameCapacity = 260;

inline bool Failed(int32_t result) { return result < 0; }

}  // namespace dshow

class CDirectShow {
public:
    virtual ~CDirectShow() {}

    // IUnknown on the graph builder and on what it hands out.
    virtual int32_t QueryInterface(IGraphBuilder* graph, const OrvGuid& iid, void** out) = 0;
    virtual void AddRef(void* object) = 0;
    // May be called on any thread (the graph's release runs on one of its
    // own).
    virtual void Release(void* object) = 0;

    // Puts the video renderer that draws with GDI into the graph (before
    // RenderFile, which then uses it for the video stream).
    virtual int32_t AddVideoRenderer(IGraphBuilder* graph) = 0;
    // IGraphBuilder::RenderFile(name, no play list).
    virtual int32_t RenderFile(IGraphBuilder* graph, const uint16_t* name) = 0;

    // IMediaControl.
    virtual int32_t Run(IMediaControl* control) = 0;
    virtual int32_t GetState(IMediaControl* control, int32_t timeoutMs, int32_t* state) = 0;

    // IMediaEvent.
    virtual int32_t GetEventHandle(IMediaEvent* events, OrvHandle* handle) = 0;
    virtual int32_t GetEvent(IMediaEvent* events, int32_t* code, intptr_t* param1, intptr_t* param2,
                             int32_t timeoutMs) = 0;
    virtual int32_t FreeEventParams(IMediaEvent* events, int32_t code, intptr_t param1, intptr_t param2) = 0;

    // IVideoWindow.
    virtual int32_t PutAutoShow(IVideoWindow* window, bool show) = 0;
    virtual int32_t PutOwner(IVideoWindow* window, OrvHwnd owner) = 0;
    virtual int32_t PutMessageDrain(IVideoWindow* window, OrvHwnd drain) = 0;
    virtual int32_t PutWindowStyle(IVideoWindow* window, int32_t style) = 0;
    virtual int32_t SetWindowPosition(IVideoWindow* window, int32_t left, int32_t top, int32_t width,
                                      int32_t height) = 0;
    virtual int32_t PutVisible(IVideoWindow* window, bool visible) = 0;

    // WaitForSingleObject(handle, 0) signalled.
    virtual bool IsSignalled(OrvHandle handle) = 0;
    // Waits up to ms for the event (an os:: event), answering meanwhile the
    // messages other threads send to the calling thread's windows: a graph
    // released on another thread destroys its video window through the
    // thread that made it. True when the event was set.
    virtual bool WaitAnswering(OrvHandle event, OrvDword ms) = 0;
    // The width and height of the window's client area (GetClientRect);
    // false when it cannot be read.
    virtual bool GetClientSize(OrvHwnd window, int32_t* width, int32_t* height) = 0;
    // InvalidateRect(window, whole client area, no erase).
    virtual void InvalidateClient(OrvHwnd window) = 0;
    // MultiByteToWideChar(CP_ACP) of text, NUL included, into capacity
    // units of out; false when it does not fit or cannot be converted.
    virtual bool AnsiToUtf16(const char* text, uint16_t* out, int capacity) = 0;
};

// The operating system's DirectShow.
CDirectShow& SystemDirectShow();
