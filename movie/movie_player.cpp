#include "movie/movie_player.h"

#include "app/debug_log.h"
#include "movie/movie_messages.h"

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
      m_clock(clock) {}

CMoviePlayer::~CMoviePlayer() {
    if (m_playing) Stop();
    m_name.clear();
    ReleaseGraph();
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
    if (!m_playing) return;
    m_stopped = true;
    if (m_window != nullptr) {
        m_api.PutVisible(m_window, false);
        m_api.PutMessageDrain(m_window, nullptr);
        m_api.PutOwner(m_window, nullptr);
    }
    // Releasing the graph ends playback; it is not told to stop first.
    ReleaseGraph();
    m_ended = false;
    m_playing = false;
}

bool CMoviePlayer::IsPlay() { return m_playing; }

bool CMoviePlayer::IsStopped() { return m_stopped; }

int CMoviePlayer::Update() {
    if (!m_playing) return 1;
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
