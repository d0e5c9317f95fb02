// The engine's sound: the sound manager is the thread's from the engine's
// construction to its end, start-up starts its DirectSound output (44.1 kHz
// 16-bit stereo primary buffer) and registers "Sound" after "Window", Stop
// fades through the application's timer events as frames go by, and the end
// of the engine releases every sound the scripts still hold, streaming
// workers included. Run twice: with the ALSA file sink as the sound device,
// and with no sound device at all, where the game runs on silently.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "audio/sound_handle.h"
#include "audio/sound_manager.h"
#include "audio/wave_output_direct_sound.h"
#include "audio/wave_stream_sound.h"
#include "natives/sound_library.h"
#include "tests/audio/audio_test_support.h"
#include "tests/audio/expected_texts.h"
#include "app/win32/engine.h"
#include "tests/engine/engine_game.h"

namespace {

using engine_test::CompileMainProgram;

// The primary format code of 44,100 Hz, 16-bit, stereo.
const int kPrimary44k16Stereo = 1 + 2 * (1 + 2 * 3);

std::vector<std::string> NamespaceOrder(CScriptEngineImpl& engine) {
    std::vector<std::string> names;
    for (const auto& ns : engine.Namespaces()) names.push_back(ns->Name());
    return names;
}

size_t IndexOf(const std::vector<std::string>& names, const char* name) {
    return std::find(names.begin(), names.end(), name) - names.begin();
}

// The game of every test: a streamed tone in "tone.wav" and a script that
// plays it, stops it and plays it again (GameTest runs it).
class EngineSound : public engine_test::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        audiotest::WaveFormat format;
        format.channels = 2;
        format.rate = 44100;
        audiotest::WriteFileBytes("tone.wav",
                                  audiotest::MakeWave(format, audiotest::SinePcm16(2, 44100, 4.0, 440, 0.3)));
        // The script: a streamed tone that plays, fades out on Stop frame by
        // frame, and is playing again (looped) when the game ends.
        ASSERT_EQ(CompileMainProgram(
                      "int h;\n"
                      "function Initialize() { h = Sound::Create(); Test::Log(Sound::Load(h, \"tone\")); }\n"
                      "function main() {\n"
                      "    int frames;\n"
                      "    Test::Log(Sound::Play(h)); Test::Log(Sound::IsPlay(h)); Test::Hook(0); suspend;\n"
                      "    Test::Log(Sound::Stop(h)); Test::Log(Sound::IsPlay(h));\n"
                      "    frames = 0;\n"
                      "    while (Sound::IsPlay(h) && frames < 600) { frames = frames + 1; suspend; }\n"
                      "    Test::Log(Sound::IsPlay(h)); Test::Log(frames);\n"
                      "    Sound::SetLoop(h, 1); Test::Log(Sound::Play(h)); Test::Hook(h);\n"
                      "    Window::Exit(); suspend;\n"
                      "    return 0;\n"
                      "}\n"),
                  0)
            << testfiles::ReadFile("script_error.txt");
        // What the compiler wrote is not the game's.
        DeleteFileA("debug.txt");
    }
};

using NoDevice = EngineSound;

TEST_F(EngineSound, TheManagerStartsWithTheEngineFadesOnFramesAndItsSoundsEndWithIt) {
    CSoundManager* during = nullptr;
    int formatCode = -1;
    bool streaming = false;
    int flags = 0;
    std::vector<std::string> names;
    SharedPtr<CWaveSound> kept;
    m_hook = [&](int n) {
        if (n == 0) {
            during = CurrentSoundManager();
            CSoundManager& manager = Engine().GetSoundManager();
            auto* output = dynamic_cast<CWaveOutputDirectSound*>(manager.GetOutput());
            formatCode = output != nullptr ? output->GetPrimaryFormatCode() : -2;
            streaming = manager.IsDefaultStreaming();
            SharedPtr<CSoundOptions> options = manager.GetOptions();
            flags = options->GetCurrentPositionFlag() * 100 + options->GetPanFlag() * 10 + options->GetVolumeFlag();
            names = NamespaceOrder(Engine().GetScriptEngine());
            return 0;
        }
        // The game's handle, kept past the end of the engine.
        CScriptSound* record = CSoundLibrary::Current()->Find(n);
        if (record != nullptr) kept = record->sound;
        return 0;
    };
    engine_test::GameApp app;
    CSoundManager* afterShutdown = nullptr;
    bool outputAfterShutdown = false;
    app.after = [&](engine_test::GameApp&, CEngine& engine) {
        afterShutdown = CurrentSoundManager();
        // Stopped: the engine's own use is over; the game's handle still
        // holds the output.
        outputAfterShutdown = engine.GetSoundManager().GetOutput() != nullptr;
    };
    CSoundManager* afterEngine = reinterpret_cast<CSoundManager*>(1);
    CSoundLibrary* libraryAfterEngine = reinterpret_cast<CSoundLibrary*>(1);
    bool workerAfterEngine = true;
    bool playingAfterEngine = true;
    std::string fileAfterEngine = "?";
    int handlersAfterRelease = -1;
    app.afterEngine = [&] {
        afterEngine = CurrentSoundManager();
        libraryAfterEngine = CSoundLibrary::Current();
        auto* handle = dynamic_cast<CSoundHandle*>(kept.Get());
        auto* stream = handle != nullptr ? dynamic_cast<CWaveStreamSound*>(handle->GetHeldSound()) : nullptr;
        if (stream != nullptr) {
            workerAfterEngine = stream->IsWorkerRunning();
            playingAfterEngine = kept->IsPlay();
            fileAfterEngine = kept->GetFileName();
        }
        // The last use of the output: it leaves the window's handlers (which
        // must happen while the window exists).
        kept.Release();
        handlersAfterRelease = app.GetWindow().GetHandlers().GetCount();
    };
    Play(app);

    ASSERT_EQ(m_log.size(), 8u);
    EXPECT_EQ(m_log[0], 0) << "Load";
    EXPECT_EQ(m_log[1], 0) << "Play";
    EXPECT_EQ(m_log[2], 1) << "IsPlay after Play";
    EXPECT_EQ(m_log[3], 0) << "Stop";
    EXPECT_EQ(m_log[4], 1) << "a stopped sound fades out before it stops";
    EXPECT_EQ(m_log[5], 0) << "IsPlay after the fade";
    // The fade lasts 90 ms of timer events run by the message pump between
    // frames: a few frames, never the whole wait.
    EXPECT_GE(m_log[6], 1);
    EXPECT_LT(m_log[6], 600);
    EXPECT_EQ(m_log[7], 0) << "Play again";

    EXPECT_NE(during, nullptr);
    EXPECT_EQ(formatCode, kPrimary44k16Stereo);
    EXPECT_TRUE(streaming);
    EXPECT_EQ(flags, 111);
    ASSERT_LT(IndexOf(names, "Sound"), names.size());
    EXPECT_LT(IndexOf(names, "Mouse"), IndexOf(names, "Key"));
    EXPECT_LT(IndexOf(names, "Key"), IndexOf(names, "Window"));
    EXPECT_LT(IndexOf(names, "Window"), IndexOf(names, "Sound"));

    EXPECT_NE(afterShutdown, nullptr) << "the manager is the thread's until the engine is destroyed";
    EXPECT_TRUE(outputAfterShutdown);
    // The engine's end released the looping streamed sound: its worker has
    // ended and it neither plays nor names a file.
    EXPECT_EQ(afterEngine, nullptr);
    EXPECT_EQ(libraryAfterEngine, nullptr);
    EXPECT_FALSE(workerAfterEngine);
    EXPECT_FALSE(playingAfterEngine);
    EXPECT_EQ(fileAfterEngine, "");
    // The window's own handler and the application's are left.
    EXPECT_EQ(handlersAfterRelease, 2);

    // The device was ready: nothing went wrong on the way.
    EXPECT_EQ(audiotest::DebugLogLines(), std::vector<std::string>());
}

// No sound device: the device's failure is logged, sounds load and
// "play" silently, and the game runs to its end.
TEST_F(NoDevice, TheGameRunsOnSilently) {
    engine_test::GameApp app;
    Play(app);
    ASSERT_EQ(m_log.size(), 8u);
    EXPECT_EQ(m_log[0], 0) << "Load";
    EXPECT_EQ(m_log[1], 0) << "Play";
    EXPECT_EQ(m_log[2], 0) << "nothing plays";
    EXPECT_EQ(m_log[5], 0);
    EXPECT_EQ(m_log[6], 0) << "no fade to wait for";
    EXPECT_EQ(CurrentSoundManager(), nullptr);
    const std::vector<std::string> lines = audiotest::DebugLogLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), expected::kDsInitializeFailed), lines.end());
}

}  // namespace
