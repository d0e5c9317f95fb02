// The "Movie" script namespace: one movie at a time through the engine's
// movie player. While a movie plays the screen stops presenting the back
// buffer (the video window covers the client area); Stop and Close give the
// window back to the back buffer.
#pragma once

#include <functional>

#include "plugin/CScriptEngine.h"

class CMoviePlayer;

class CMovieLibrary {
public:
    // Presentation modes of the screen the library switches between.
    enum { kPresentNormal = 0, kPresentSuspended = 2 };

    // player: the engine's (not owned; null: nothing ever plays).
    // setPresentMode: switches the screen's presentation mode. The new
    // library becomes the one the script functions use.
    CMovieLibrary(CMoviePlayer* player, std::function<void(int)> setPresentMode);
    ~CMovieLibrary();

    // The library the script functions work on, or null.
    static CMovieLibrary* Current();

    CMoviePlayer* Player() { return m_player; }
    void SetPresentMode(int mode);

    CMovieLibrary(const CMovieLibrary&) = delete;
    CMovieLibrary& operator=(const CMovieLibrary&) = delete;

private:
    CMoviePlayer* m_player;
    std::function<void(int)> m_setPresentMode;
};

// Adds the namespace "Movie" with Open, Close, Stop, Play, Update and IsPlay,
// in that order.
void RegisterMovieLibrary(CScriptEngine& engine);
