// Streams an Ogg Vorbis file through the engine's sound manager and
// DirectSound, as a game's music plays, and measures the streamed sound's
// worker thread: the CPU time it used (GetThreadTimes) against the time the
// sound played. The sound goes to the default sound device; bench/sound/run.sh
// makes that an ALSA file device and checks the recording for underruns.
//
//   sound_stream_bench FILE.ogg
//
// Prints the music's length, the wall time it played, the worker's CPU time
// and that as a share of one core over the wall time.
#include <windows.h>
#include <tlhelp32.h>

#include <stdio.h>

#include <set>
#include <vector>

#include "audio/ogg_vorbis_stream.h"
#include "audio/sound_manager.h"

namespace {

std::set<DWORD> ThreadsOfThisProcess() {
    std::set<DWORD> ids;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return ids;
    THREADENTRY32 entry;
    entry.dwSize = sizeof entry;
    for (BOOL ok = Thread32First(snapshot, &entry); ok; ok = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID == GetCurrentProcessId()) ids.insert(entry.th32ThreadID);
    }
    CloseHandle(snapshot);
    return ids;
}

double Seconds(const FILETIME& t) {
    ULARGE_INTEGER v;
    v.LowPart = t.dwLowDateTime;
    v.HighPart = t.dwHighDateTime;
    return (double)v.QuadPart / 1e7;
}

// User plus kernel time of the thread; negative when it cannot be read.
double CpuSeconds(HANDLE thread) {
    FILETIME created, exited, kernel, user;
    if (!GetThreadTimes(thread, &created, &exited, &kernel, &user)) return -1.0;
    return Seconds(kernel) + Seconds(user);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: sound_stream_bench FILE.ogg\n");
        return 2;
    }
    double music = 0.0;
    {
        COggVorbisStream decoder;
        if (decoder.Open(argv[1]) == 0) music = (double)decoder.GetLength() / decoder.GetFormat()->avgBytesPerSec;
    }
    CSoundManager manager(
        SharedPtr<CSoundBackend>(new CDirectSoundBackend((OrvHwnd)GetDesktopWindow(), nullptr)), nullptr);
    manager.Start();
    SharedPtr<CWaveSound> sound = manager.LoadSound(argv[1], true);
    if (sound->GetKind() == CWaveSound::kNullKind) {
        fprintf(stderr, "sound_stream_bench: %s could not be loaded (see debug.txt)\n", argv[1]);
        return 1;
    }
    const std::set<DWORD> before = ThreadsOfThisProcess();
    const DWORD start = GetTickCount();
    if (sound->Play() != 0) {
        fprintf(stderr, "sound_stream_bench: Play failed\n");
        return 1;
    }
    // The worker is the thread Play started.
    std::vector<HANDLE> workers;
    for (DWORD id : ThreadsOfThisProcess()) {
        if (before.count(id) != 0) continue;
        HANDLE thread = OpenThread(THREAD_QUERY_INFORMATION, FALSE, id);
        if (thread != nullptr) workers.push_back(thread);
    }
    std::vector<double> cpu(workers.size(), 0.0);
    while (sound->IsPlay()) {
        Sleep(50);
        for (size_t i = 0; i < workers.size(); ++i) {
            const double t = CpuSeconds(workers[i]);
            if (t >= cpu[i]) cpu[i] = t;
        }
    }
    const double played = (GetTickCount() - start) / 1000.0;
    double total = 0.0;
    for (size_t i = 0; i < workers.size(); ++i) {
        const double t = CpuSeconds(workers[i]);
        if (t >= cpu[i]) cpu[i] = t;
        total += cpu[i];
        CloseHandle(workers[i]);
    }
    printf("music %.2f s, played for %.2f s; worker CPU %.3f s = %.3f %% of one core (%u new thread)\n", music,
           played, total, played > 0 ? 100.0 * total / played : 0.0, (unsigned)workers.size());
    sound.Release();
    manager.Stop();
    return 0;
}
