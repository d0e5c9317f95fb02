#include "movie/movie_player.h"

#include <atomic>
#include <new>

#include "app/debug_log.h"
#include "movie/movie_messages.h"
#include "platform/thread.h"

namespace text = movie_messages;

CMoviePlayer::CMoviePlayer(OrvHwnd mainWindow, CDirectShow& api, CComUseCount& com, CClock& clock)
    : m_playing(false),
      m_stopped(false),
      m_hwnd(mainWindow),
      m_graph(com),
      m_control(nullptr),
      m_events(nullptr),
      m_window(nullptr),
      m_ended(false),
      m_api(api),
      m_com(com),
      m_clock(clock),
      m_stopLimitMs(kStopLimitMs) {}

struct CMoviePlayer::Retired {
    CDirectShow* api;
    // Released in this order; the graph last.
    void* objects[4];
    // Set by the release thread when it has given every reference back.
    OrvHandle done;
    OrvHandle thread;
    // The COM use of the player's thread that keeps COM (and the graph's
    // code) loaded until the release is done.
    bool entered;
    // The player and the release thread; the last one to let go frees the
    // record, so that a player that ends first can leave it to the thread.
    std::atomic<int> owners;
};

void CMoviePlayer::LetGo(Retired* retired) {
    if (retired->owners.fetch_sub(1) != 1) return;
    os::EventClose(retired->done);
    delete retired;
}

CMoviePlayer::~CMoviePlayer() {
    if (m_playing) Stop();
    m_name.clear();
    ReleaseGraph();
    CollectRetired();
    // A graph still being released is left to its thread, with its COM use:
    // its code may still run, and the process is about to end anyway.
    for (Retired* retired : m_retired) {
        os::ThreadClose(retired->thread);
        LetGo(retired);
    }
}

int CMoviePlayer::Open(const char* name) {
    m_name = name != nullptr ? name : "";
    return 0;
}

void CMoviePlayer::Close() {
    if (m_playing) Stop();
    m_name.clear();
}

int CMoviePlayer::Play() {
    if (m_playing) return 0;
    CollectRetired();

    // The name is checked before anything is built: one that does not fit
    // the conversion buffer is refused instead of rendering a cut-off name.
    uint16_t wideName[dshow::kNameCapacity];
    if (!m_api.AnsiToUtf16(m_name.c_str(), wideName, dshow::kNameCapacity)) {
        DebugLog().Printf(text::kNameTooLong, m_name.c_str());
        return 1;
    }
    if (CreateGraph() != 0) {
        DebugLog().WriteLine(text::kCreateGraphFailed);
        return 1;
    }
    // The video renderer that draws with GDI shows its picture inside the
    // main window everywhere; the renderers RenderFile would choose by
    // itself present through Direct3D, which fails in a child window on
    // systems without a usable 3D device (the window then stays black).
    // Without it RenderFile still picks one.
    m_api.AddVideoRenderer(GetGraphBuilder());
    const int32_t rendered = m_api.RenderFile(GetGraphBuilder(), wideName);
    if (dshow::Failed(rendered)) {
        ReleaseGraph();
        const bool missing = rendered == dshow::kFileNotFound || rendered == dshow::kPathNotFound;
        DebugLog().Printf(missing ? text::kFileNotFound : text::kCannotRender, m_name.c_str(), (unsigned)rendered);
        return 1;
    }
    ShowVideoWindow();
    m_playing = true;
    m_stopped = false;
    m_ended = false;
    if (Start() == 0) return 0;
    // A graph that does not run is not left playing: its video window would
    // cover the game and nobody would stop it.
    Stop();
    return 1;
}

int CMoviePlayer::Start() {
    const int32_t run = m_api.Run(m_control);
    if (run == dshow::kOk) return 0;
    if (dshow::Failed(run)) {
        DebugLog().Printf(text::kStartFailed, m_name.c_str(), (unsigned)run);
        return 1;
    }
    // The graph is still changing state (S_FALSE): wait for it to run, but
    // not forever.
    const OrvDword start = m_clock.Now();
    for (;;) {
        int32_t state = dshow::kStateStopped;
        const int32_t result = m_api.GetState(m_control, kStatePollMs, &state);
        if (result == dshow::kFail) {
            DebugLog().Printf(text::kStartFailed, m_name.c_str(), (unsigned)result);
            return 1;
        }
        if (!dshow::Failed(result) && state == dshow::kStateRunning) return 0;
        if (m_clock.Now() - start >= kStartLimitMs) {
            DebugLog().Printf(text::kStartTimedOut, m_name.c_str(), (unsigned)(kStartLimitMs / 1000));
            return 1;
        }
    }
}

void CMoviePlayer::ShowVideoWindow() {
    m_api.PutAutoShow(m_window, true);
    m_api.PutOwner(m_window, m_hwnd);
    // Mouse and keyboard messages over the video reach the game's window.
    m_api.PutMessageDrain(m_window, m_hwnd);
    m_api.PutWindowStyle(m_window, dshow::kChildWindowStyle);
    FitVideoWindow();
    m_api.PutVisible(m_window, true);
}

void CMoviePlayer::Stop() {
    CollectRetired();
    if (!m_playing) return;
    m_stopped = true;
    if (m_window != nullptr) {
        m_api.PutVisible(m_window, false);
        m_api.PutMessageDrain(m_window, nullptr);
        m_api.PutOwner(m_window, nullptr);
    }
    // Releasing the graph ends playback; it is not told to stop first.
    RetireGraph();
    m_ended = false;
    m_playing = false;
}

void CMoviePlayer::RetireGraph() {
    IGraphBuilder* graph = GetGraphBuilder();
    Retired* retired = new (std::nothrow) Retired{&m_api, {m_window, m_events, m_control, graph}, nullptr, nullptr,
                                                  false, {2}};
    if (retired != nullptr) retired->done = os::EventCreate(true, false);
    if (graph == nullptr || retired == nullptr || retired->done == nullptr) {
        if (retired != nullptr) os::EventClose(retired->done);
        delete retired;
        ReleaseGraph();
        return;
    }
    // The release thread takes over the player's references: the interface
    // pointers as they are, the graph through a reference of its own so
    // that the holder can let go of its one (and leave COM) here.
    m_api.AddRef(graph);
    retired->entered = m_com.Enter() == 0;
    m_window = nullptr;
    m_events = nullptr;
    m_control = nullptr;
    m_graph.Release();
    retired->thread = os::ThreadStart(ReleaseThread, retired, nullptr);
    // Without a thread the release happens here, however long it takes.
    if (retired->thread == nullptr) ReleaseThread(retired);
    m_retired.push_back(retired);
    if (!m_api.WaitAnswering(retired->done, m_stopLimitMs)) {
        DebugLog().Printf(text::kStopTimedOut, m_name.c_str(), (unsigned)m_stopLimitMs);
    }
    CollectRetired();
}

unsigned CMoviePlayer::ReleaseThread(void* raw) {
    Retired* retired = static_cast<Retired*>(raw);
    for (void* object : retired->objects) {
        if (object != nullptr) retired->api->Release(object);
    }
    os::EventSet(retired->done);
    LetGo(retired);
    return 0;
}

void CMoviePlayer::CollectRetired() {
    for (size_t i = 0; i < m_retired.size();) {
        Retired* retired = m_retired[i];
        if (!os::EventWait(retired->done, 0)) {
            ++i;
            continue;
        }
        if (retired->thread != nullptr) {
            os::ThreadJoin(retired->thread);
            os::ThreadClose(retired->thread);
        }
        if (retired->entered) m_com.Leave();
        LetGo(retired);
        m_retired.erase(m_retired.begin() + (long)i);
    }
}

bool CMoviePlayer::IsPlay() { return m_playing; }

bool CMoviePlayer::IsStopped() { return m_stopped; }

int CMoviePlayer::Update() {
    if (!m_playing) {
        CollectRetired();
        return 1;
    }
    // The window repaints around the video (the back buffer is not
    // presented meanwhile).
    m_api.InvalidateClient(m_hwnd);
    if (m_ended) return 1;
    OrvHandle event = nullptr;
    if (dshow::Failed(m_api.GetEventHandle(m_events, &event)) || !m_api.IsSignalled(event)) return 0;
    int32_t code = 0;
    intptr_t param1 = 0;
    intptr_t param2 = 0;
    while (!dshow::Failed(m_api.GetEvent(m_events, &code, &param1, &param2, 0))) {
        m_api.FreeEventParams(m_events, code, param1, param2);
        // An error that aborts playback ends the movie as well: nothing more
        // will come, and a caller waiting for the end must not wait forever.
        if (code == dshow::kEventComplete || code == dshow::kEventUserAbort || code == dshow::kEventErrorAbort) {
            m_ended = true;
        }
    }
    return m_ended ? 1 : 0;
}

IGraphBuilder* CMoviePlayer::GetGraphBuilder() { return m_graph.As<IGraphBuilder>(); }

IMediaControl* CMoviePlayer::GetMediaControl() { return m_control; }

IMediaEvent* CMoviePlayer::GetMediaEvent() { return m_events; }

IVideoWindow* CMoviePlayer::GetVideoWindow() { return m_window; }

int CMoviePlayer::FitVideoWindow() {
    if (m_window == nullptr) return 0;
    int32_t width = 0;
    int32_t height = 0;
    if (!m_api.GetClientSize(m_hwnd, &width, &height)) return dshow::kFail;
    return m_api.SetWindowPosition(m_window, 0, 0, width, height);
}

int CMoviePlayer::CreateGraph() {
    if (m_graph.CreateInstance(dshow::kClsidFilterGraph, dshow::kIidGraphBuilder) != 0) return 1;
    IGraphBuilder* graph = GetGraphBuilder();
    void* control = nullptr;
    void* events = nullptr;
    void* window = nullptr;
    m_api.QueryInterface(graph, dshow::kIidMediaControl, &control);
    m_api.QueryInterface(graph, dshow::kIidMediaEvent, &events);
    m_api.QueryInterface(graph, dshow::kIidVideoWindow, &window);
    m_control = static_cast<IMediaControl*>(control);
    m_events = static_cast<IMediaEvent*>(events);
    m_window = static_cast<IVideoWindow*>(window);
    // Every later step calls these: a graph without one of them is no use.
    if (m_control == nullptr || m_events == nullptr || m_window == nullptr) {
        ReleaseGraph();
        return 1;
    }
    return 0;
}

void CMoviePlayer::ReleaseGraph() {
    if (m_window != nullptr) m_api.Release(m_window);
    if (m_events != nullptr) m_api.Release(m_events);
    if (m_control != nullptr) m_api.Release(m_control);
    m_window = nullptr;
    m_events = nullptr;
    m_control = nullptr;
    m_graph.Release();
}

CComHolder& CMoviePlayer::GetGraphHolder() { return m_graph; }
