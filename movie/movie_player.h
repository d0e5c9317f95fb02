// CMoviePlayer: plays one movie file at a time with DirectShow. Play builds
// a filter graph that renders the file, makes the graph's video window a
// child of the main window covering its client area, and starts it; the
// movie then plays on top of the game's picture until Stop releases the
// graph. Update polls the graph's events for the end of the movie; the end
// does not stop the player, the caller does.
//
// The player owns the graph through a CComHolder, so the thread's COM use
// count goes up while a graph exists and back down when it is released.
//
// Stop never waits for the graph without limit: a graph whose source has
// broken down (a damaged file) may never finish stopping, and releasing the
// last reference stops it. That release runs on a thread of its own; Stop
// waits for it at most GetStopLimitMs() and otherwise leaves the graph to
// that thread. Such a graph keeps one COM use of the player's thread until
// its thread is done, so COM is not uninitialised under it.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "app/com_use.h"
#include "app/time_source.h"
#include "movie/direct_show.h"
#include "plugin/orv_types.h"

class CMoviePlayer {
public:
    // Longest wait for a started graph to report that it runs.
    static constexpr OrvDword kStartLimitMs = 10000;
    // Each GetState waits this long for a pending transition.
    static constexpr int32_t kStatePollMs = 20;
    // Longest wait of Stop for the graph's release.
    static constexpr OrvDword kStopLimitMs = 3000;

    // mainWindow: the window the video plays in. The other dependencies
    // default to the system's.
    explicit CMoviePlayer(OrvHwnd mainWindow, CDirectShow& api = SystemDirectShow(),
                          CComUseCount& com = ComUseCount(), CClock& clock = SystemClock());
    // Stops a playing movie, forgets the name, releases the graph.
    /* 0 */ virtual ~CMoviePlayer();

    // Only stores the name; nothing is opened yet. Always 0.
    /* 1 */ virtual int Open(const char* name);
    // Stops a playing movie, then forgets the name.
    /* 2 */ virtual void Close();
    // Builds the graph for the stored name and starts it: 0 started (or
    // already playing), 1 failed (logged; nothing is left playing).
    /* 3 */ virtual int Play();
    // Hides and releases the video window and the graph; nothing when not
    // playing. Returns within the stop limit even when the graph does not
    // stop (logged); nothing plays afterwards either way.
    /* 4 */ virtual void Stop();
    /* 5 */ virtual bool IsPlay();
    // Set by Stop, cleared by Play.
    /* 6 */ virtual bool IsStopped();
    // 1 when the movie has ended (or nothing plays), else 0. Repaints the
    // main window around the video on every call while playing.
    /* 7 */ virtual int Update();
    /* 8 */ virtual IGraphBuilder* GetGraphBuilder();
    /* 9 */ virtual IMediaControl* GetMediaControl();
    /* 10 */ virtual IMediaEvent* GetMediaEvent();
    /* 11 */ virtual IVideoWindow* GetVideoWindow();
    // Fits the video window to the main window's client area; the result of
    // SetWindowPosition, 0 when there is no video window.
    /* 12 */ virtual int FitVideoWindow();
    // A new graph with its control, event and video window interfaces: 0
    // made, 1 failed (nothing held).
    /* 13 */ virtual int CreateGraph();
    // Releases the video window, event and control interfaces, then the
    // graph.
    /* 14 */ virtual void ReleaseGraph();
    /* 15 */ virtual CComHolder& GetGraphHolder();

    const std::string& GetName() const { return m_name; }
    OrvDword GetStopLimitMs() const { return m_stopLimitMs; }
    void SetStopLimitMs(OrvDword ms) { m_stopLimitMs = ms; }
    // Graphs that did not finish their release within the stop limit and
    // are still being released.
    int PendingReleases() const { return (int)m_retired.size(); }

    CMoviePlayer(const CMoviePlayer&) = delete;
    CMoviePlayer& operator=(const CMoviePlayer&) = delete;

private:
    // Sets up the video window inside the main window.
    void ShowVideoWindow();
    // Run, then waiting for the running state: 0 running, else logged.
    int Start();

    // A graph whose references are given back on a thread of its own.
    struct Retired;
    // Hands the graph and its interfaces to a release thread and waits for
    // it up to the stop limit; the player holds nothing afterwards.
    void RetireGraph();
    // Ends the bookkeeping of retired graphs whose release is done.
    void CollectRetired();
    static unsigned ReleaseThread(void* retired);
    // The player or the release thread is done with the record.
    static void LetGo(Retired* retired);

    std::string m_name;
    bool m_playing;
    bool m_stopped;
    OrvHwnd m_hwnd;
    CComHolder m_graph;
    IMediaControl* m_control;
    IMediaEvent* m_events;
    IVideoWindow* m_window;
    // The end of the movie was seen: Update keeps answering 1 until the
    // player stops or plays again, so a caller that polls late still sees it.
    bool m_ended;
    CDirectShow& m_api;
    CComUseCount& m_com;
    CClock& m_clock;
    OrvDword m_stopLimitMs;
    std::vector<Retired*> m_retired;
};
