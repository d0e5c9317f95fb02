// A filter graph the movie tests control: the COM runtime that makes it and
// the DirectShow calls on it. Every object handed out counts its references,
// every call that changes the video window or the graph is recorded in
// order, and the answers of RenderFile, Run, GetState and the event queue
// are the test's to choose. GetState lets the fake clock move by its
// time-out, as a real pending transition would. A graph can be made to hang
// in its last Release (where a real graph stops itself) until the test lets
// it go, as a graph whose source broke down does. A graph released on
// another thread than the one that made it needs that thread to answer (as a
// real one destroys its video window through it): its last Release waits
// until that thread waits in WaitAnswering.
#pragma once

#include <stdio.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/com_use.h"
#include "movie/direct_show.h"
#include "platform/os.h"
#include "platform/thread.h"
#include "tests/app/fake_clock.h"

namespace movietest {

// References may be given back on another thread than the test's.
struct FakeObject {
    std::string kind;
    OrvDword thread;
    std::atomic<int> refs{1};
};

inline bool SameGuid(const OrvGuid& a, const OrvGuid& b) {
    return a.data1 == b.data1 && a.data2 == b.data2 && a.data3 == b.data3 &&
           std::equal(a.data4, a.data4 + 8, b.data4);
}

// Owns every object it made; they stay readable after their last Release.
class FakeObjects {
public:
    FakeObjects() : m_answered(os::EventCreate(true, false)) {}
    ~FakeObjects() {
        LetTheGraphStop();
        os::EventClose(m_stopped);
        os::EventClose(m_answered);
    }

    FakeObject* Make(const std::string& kind) {
        m_all.emplace_back(new FakeObject{kind, os::CurrentThreadId()});
        return m_all.back().get();
    }
    // Objects whose references are not all given back.
    std::vector<std::string> Held() const {
        std::vector<std::string> held;
        for (const auto& object : m_all) {
            if (object->refs != 0) held.push_back(object->kind + " " + std::to_string(object->refs));
        }
        return held;
    }
    int Made(const std::string& kind) const {
        int n = 0;
        for (const auto& object : m_all) n += object->kind == kind;
        return n;
    }
    void Release(void* object) {
        FakeObject* fake = static_cast<FakeObject*>(object);
        if (fake == nullptr) return;
        if (fake->kind == "graph" && fake->refs == 1) {
            if (fake->thread != os::CurrentThreadId()) os::EventWait(m_answered, kLongestHang);
            if (m_stopped != nullptr) os::EventWait(m_stopped, kLongestHang);
        }
        --fake->refs;
    }

    // From now on the last Release of a graph, where a real graph stops
    // itself, waits until LetTheGraphStop (at most kLongestHang ms, so that
    // a caller who waits for it fails a test instead of hanging it).
    static constexpr OrvDword kLongestHang = 20000;
    void HangTheGraphsStop() { m_stopped = os::EventCreate(true, false); }
    void LetTheGraphStop() { os::EventSet(m_stopped); }
    // The thread that made the objects answers other threads from now on.
    void Answer() { os::EventSet(m_answered); }
    // Waits up to ms for Held() to become `expected` (another thread is
    // releasing); Held() then.
    std::vector<std::string> HeldOnceSettled(const std::vector<std::string>& expected, OrvDword ms) {
        OrvHandle never = os::EventCreate(true, false);
        for (OrvDword waited = 0; Held() != expected && waited < ms; waited += 10) os::EventWait(never, 10);
        os::EventClose(never);
        return Held();
    }

private:
    std::vector<std::unique_ptr<FakeObject>> m_all;
    // Set when a graph's last Release may end; null: it never waits.
    OrvHandle m_stopped = nullptr;
    OrvHandle m_answered;
};

class FakeComRuntime : public CComRuntime {
public:
    explicit FakeComRuntime(FakeObjects& objects) : m_objects(objects) {}

    int initializes = 0;
    int uninitializes = 0;
    // CoCreateInstance's answer when it fails.
    int32_t createResult = os::kComOk;
    std::vector<OrvGuid> createdClasses;

    int32_t Initialize() override {
        ++initializes;
        return os::kComOk;
    }
    void Uninitialize() override { ++uninitializes; }
    int32_t CreateInstance(const OrvGuid& clsid, const OrvGuid& iid, void** out) override {
        *out = nullptr;
        if (createResult < 0) return createResult;
        createdClasses.push_back(clsid);
        if (!SameGuid(clsid, dshow::kClsidFilterGraph) || !SameGuid(iid, dshow::kIidGraphBuilder)) {
            return os::kComClassNotRegistered;
        }
        *out = m_objects.Make("graph");
        return os::kComOk;
    }
    void Release(void* object) override { m_objects.Release(object); }

private:
    FakeObjects& m_objects;
};

class FakeDirectShow : public CDirectShow {
public:
    FakeDirectShow(FakeObjects& objects, FakeClock& clock) : m_objects(objects), m_clock(clock) {}

    // Answers the test chooses.
    int32_t renderResult = dshow::kOk;
    int32_t addRendererResult = dshow::kOk;
    int32_t runResult = dshow::kOk;
    // GetState answers, in order; once used up, the last one repeats.
    std::deque<std::pair<int32_t, int32_t>> states{{dshow::kOk, dshow::kStateRunning}};
    // Pending graph events; the event handle is signalled while any wait.
    std::deque<int32_t> events;
    // The interface QueryInterface refuses ("" none).
    std::string refuse;
    int32_t clientWidth = 400;
    int32_t clientHeight = 300;
    int32_t positionResult = dshow::kOk;

    // What happened.
    std::vector<std::string> calls;
    std::vector<std::string> renderedNames;
    int invalidates = 0;
    int freedEvents = 0;
    int stateCalls = 0;

    int32_t QueryInterface(IGraphBuilder* graph, const OrvGuid& iid, void** out) override {
        *out = nullptr;
        std::string kind = SameGuid(iid, dshow::kIidMediaControl) ? "control"
                           : SameGuid(iid, dshow::kIidMediaEvent) ? "events"
                           : SameGuid(iid, dshow::kIidVideoWindow) ? "window"
                                                                   : "";
        if (graph == nullptr || kind.empty() || kind == refuse) return (int32_t)0x80004002;  // E_NOINTERFACE
        *out = m_objects.Make(kind);
        return dshow::kOk;
    }
    void AddRef(void* object) override {
        if (object != nullptr) ++static_cast<FakeObject*>(object)->refs;
    }
    void Release(void* object) override { m_objects.Release(object); }

    int32_t AddVideoRenderer(IGraphBuilder* graph) override {
        Record(graph, "AddVideoRenderer");
        return addRendererResult;
    }
    int32_t RenderFile(IGraphBuilder*, const uint16_t* name) override {
        std::string narrow;
        for (; *name != 0; ++name) narrow += (char)*name;
        renderedNames.push_back(narrow);
        return renderResult;
    }
    int32_t Run(IMediaControl* control) override {
        Record(control, "Run");
        return runResult;
    }
    int32_t GetState(IMediaControl*, int32_t timeoutMs, int32_t* state) override {
        ++stateCalls;
        m_clock.now += (OrvDword)timeoutMs;
        const std::pair<int32_t, int32_t> answer = states.front();
        if (states.size() > 1) states.pop_front();
        *state = answer.second;
        return answer.first;
    }
    int32_t GetEventHandle(IMediaEvent* events, OrvHandle* handle) override {
        *handle = events;
        return events != nullptr ? dshow::kOk : dshow::kFail;
    }
    int32_t GetEvent(IMediaEvent*, int32_t* code, intptr_t* param1, intptr_t* param2, int32_t) override {
        if (events.empty()) return (int32_t)0x80004004;  // E_ABORT: nothing pending
        *code = events.front();
        events.pop_front();
        *param1 = 11;
        *param2 = 22;
        return dshow::kOk;
    }
    int32_t FreeEventParams(IMediaEvent*, int32_t, intptr_t param1, intptr_t param2) override {
        if (param1 == 11 && param2 == 22) ++freedEvents;
        return dshow::kOk;
    }
    int32_t PutAutoShow(IVideoWindow* window, bool show) override {
        return Record(window, "AutoShow " + std::to_string(show));
    }
    int32_t PutOwner(IVideoWindow* window, OrvHwnd owner) override { return Record(window, "Owner " + Hwnd(owner)); }
    int32_t PutMessageDrain(IVideoWindow* window, OrvHwnd drain) override {
        return Record(window, "Drain " + Hwnd(drain));
    }
    int32_t PutWindowStyle(IVideoWindow* window, int32_t style) override {
        char text[32];
        snprintf(text, sizeof text, "Style %08X", (unsigned)style);
        return Record(window, text);
    }
    int32_t SetWindowPosition(IVideoWindow* window, int32_t left, int32_t top, int32_t width,
                              int32_t height) override {
        Record(window, "Position " + std::to_string(left) + " " + std::to_string(top) + " " + std::to_string(width) +
                           " " + std::to_string(height));
        return positionResult;
    }
    int32_t PutVisible(IVideoWindow* window, bool visible) override {
        return Record(window, "Visible " + std::to_string(visible));
    }
    bool IsSignalled(OrvHandle handle) override { return handle != nullptr && !events.empty(); }
    bool WaitAnswering(OrvHandle event, OrvDword ms) override {
        m_objects.Answer();
        return os::EventWait(event, ms);
    }
    bool GetClientSize(OrvHwnd window, int32_t* width, int32_t* height) override {
        if (window == nullptr) return false;
        *width = clientWidth;
        *height = clientHeight;
        return true;
    }
    void InvalidateClient(OrvHwnd window) override {
        if (window != nullptr) ++invalidates;
    }
    bool AnsiToUtf16(const char* text, uint16_t* out, int capacity) override {
        std::string name(text);
        if ((int)name.size() + 1 > capacity) return false;
        for (size_t i = 0; i <= name.size(); ++i) out[i] = (unsigned char)name.c_str()[i];
        return true;
    }

    // The main window the tests hand the player.
    static OrvHwnd MainWindow() { return reinterpret_cast<OrvHwnd>(0x1234); }

private:
    // A call on an object that was released, or of the wrong kind, is
    // recorded as such so that the test sees it.
    int32_t Record(void* object, const std::string& call) {
        const FakeObject* fake = static_cast<FakeObject*>(object);
        if (fake == nullptr) {
            calls.push_back(call + " on null");
        } else if (fake->refs <= 0) {
            calls.push_back(call + " on released " + fake->kind);
        } else {
            calls.push_back(call);
        }
        return dshow::kOk;
    }
    static std::string Hwnd(OrvHwnd hwnd) {
        if (hwnd == nullptr) return "0";
        return hwnd == MainWindow() ? "main" : "other";
    }

    FakeObjects& m_objects;
    FakeClock& m_clock;
};

// A player on the fakes, with its own COM use count.
struct FakeMovieSystem {
    FakeObjects objects;
    FakeClock clock;
    FakeComRuntime runtime{objects};
    CComUseCount com{runtime};
    FakeDirectShow api{objects, clock};
};

}  // namespace movietest
