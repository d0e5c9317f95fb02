#include "natives/movie_library.h"

#include "movie/movie_player.h"
#include "natives/movie_messages.h"
#include "natives/native_args.h"

namespace {

namespace text = movie_messages;

CMovieLibrary* g_library = nullptr;

CMoviePlayer* Player() { return g_library != nullptr ? g_library->Player() : nullptr; }

// Movie::Open(name): remembers the file Play renders. 0.
int ORV_CDECL Open(int argc, CScriptMachine* machine) {
    if (!CheckArgCount(machine, argc, 1, text::kOpen)) return 0;
    if (CMoviePlayer* player = Player()) player->Open(machine->GetArgString(0));
    return 0;
}

// Movie::Close(): stops a playing movie and forgets the name. Nothing plays
// afterwards, so the back buffer is presented again. 0.
int ORV_CDECL Close(int argc, CScriptMachine* machine) {
    if (!CheckArgCount(machine, argc, 0, text::kClose)) return 0;
    CMoviePlayer* player = Player();
    if (player == nullptr) return 0;
    player->Close();
    g_library->SetPresentMode(CMovieLibrary::kPresentNormal);
    return 0;
}

// Movie::Stop(): ends playback; the back buffer is presented again. 0.
int ORV_CDECL Stop(int argc, CScriptMachine* machine) {
    if (!CheckArgCount(machine, argc, 0, text::kStop)) return 0;
    CMoviePlayer* player = Player();
    if (player == nullptr) return 0;
    player->Stop();
    g_library->SetPresentMode(CMovieLibrary::kPresentNormal);
    return 0;
}

// Movie::Play(): 0 started (presentation of the back buffer suspended
// while it plays), 1 failed.
int ORV_CDECL Play(int argc, CScriptMachine* machine) {
    if (!CheckArgCount(machine, argc, 0, text::kPlay)) return 0;
    CMoviePlayer* player = Player();
    if (player == nullptr) return 1;
    const int result = player->Play();
    if (result == 0) g_library->SetPresentMode(CMovieLibrary::kPresentSuspended);
    return result;
}

// Movie::Update(): 1 when the movie has ended or nothing plays, else 0.
int ORV_CDECL Update(int argc, CScriptMachine* machine) {
    if (!CheckArgCount(machine, argc, 0, text::kUpdate)) return 0;
    CMoviePlayer* player = Player();
    return player != nullptr ? player->Update() : 1;
}

// Movie::IsPlay(): 1 from a successful Play to Stop or Close (also after
// the end), else 0.
int ORV_CDECL IsPlay(int argc, CScriptMachine* machine) {
    if (!CheckArgCount(machine, argc, 0, text::kIsPlay)) return 0;
    CMoviePlayer* player = Player();
    return player != nullptr && player->IsPlay() ? 1 : 0;
}

}  // namespace

CMovieLibrary::CMovieLibrary(CMoviePlayer* player, std::function<void(int)> setPresentMode)
    : m_player(player), m_setPresentMode(std::move(setPresentMode)) {
    g_library = this;
}

CMovieLibrary::~CMovieLibrary() {
    if (g_library == this) g_library = nullptr;
}

CMovieLibrary* CMovieLibrary::Current() { return g_library; }

void CMovieLibrary::SetPresentMode(int mode) {
    if (m_setPresentMode) m_setPresentMode(mode);
}

void RegisterMovieLibrary(CScriptEngine& engine) {
    CScriptNamespace* movie = nullptr;
    engine.GetNamespace("Movie", &movie);
    if (movie == nullptr) return;
    movie->AddFunction("Open", Open);
    movie->AddFunction("Close", Close);
    movie->AddFunction("Stop", Stop);
    movie->AddFunction("Play", Play);
    movie->AddFunction("Update", Update);
    movie->AddFunction("IsPlay", IsPlay);
}
