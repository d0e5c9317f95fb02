// The "Sound" namespace run from compiled script programs, on a sound
// manager whose output is the audio tests' fake (buffers that play when the
// test moves their cursor): handles and the settings they keep between
// loads, the Ogg-before-WAVE file choice, static and streamed loads, the
// volume and pan scales, the fade of Stop, released and invented handles,
// the end of the library, and the exact Shift-JIS warnings of wrong argument
// counts.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/timer_event_queue.h"
#include "audio/sound_handle.h"
#include "audio/sound_manager.h"
#include "natives/sound_library.h"
#include "script/compiler/compile_driver.h"
#include "script/runtime/script_engine.h"
#include "tests/app/fake_clock.h"
#include "tests/audio/audio_test_support.h"
#include "tests/audio/fake_sound_output.h"
#include "tests/natives/arg_count_checks.h"
#include "tests/runtime/test_program.h"

namespace {

using namespace audiotest;

typedef std::vector<int> Values;

// Test::Put(v) collects the values a program reports.
Values g_put;
int ORV_CDECL Put(int argc, CScriptMachine* machine) {
    EXPECT_EQ(1, argc);
    g_put.push_back(machine->GetArgInt(0));
    return 0;
}

// 8 kHz 16-bit mono.
const uint32_t kRate = 8000;

class SoundLibraryTest : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        backend = new FakeBackend;
        manager = new CSoundManager(SharedPtr<CSoundBackend>(backend), &timers);
        manager->Start();
        library = new CSoundLibrary(manager);
        RegisterSoundLibrary(engine);
        CScriptNamespace* test = nullptr;
        engine.GetNamespace("Test", &test);
        test->AddFunction("Put", Put);
        g_put.clear();
    }
    void TearDown() override {
        delete library;
        delete manager;
        AudioTest::TearDown();
    }

    // A WAVE file of the given length whose bytes are its own pattern.
    Bytes MakeWaveFile(const char* name, double seconds, uint32_t seed = 3) {
        WaveFormat format;
        format.rate = kRate;
        Bytes data = PatternBytes((size_t)(kRate * 2 * seconds) / 2 * 2, seed);
        WriteFileBytes(name, MakeWave(format, data));
        return data;
    }
    void MakeOggFile(const char* name) {
        Bytes ogg;
        ASSERT_TRUE(EncodeVorbis(1, kRate, SineFloat(1, kRate, 0.5, 440.0, 0.5), &ogg));
        WriteFileBytes(name, ogg);
    }

    void Compile(const std::string& source) {
        remove("script_error.txt");
        {
            std::ofstream out("prog.txt", std::ios::binary | std::ios::trunc);
            out << source;
        }
        ASSERT_EQ(0, CompileScript(engine, "prog.txt", CF_BIND)) << testfiles::ReadFile("script_error.txt") << source;
    }
    // Runs the program to its next suspend (1) or its end (0); returns what
    // it put meanwhile.
    Values RunFrame(int expectedState = 1) {
        g_put.clear();
        EXPECT_EQ(expectedState, engine.Machine().Run());
        return g_put;
    }
    // The timer events due by ms after the start.
    void At(OrvDword ms) {
        clock.now = 1000 + ms;
        timers.Dispatch();
    }

    // The buffer of the sound the handle's last successful Load made.
    FakeBuffer* LastBuffer() { return backend->lastOutput->buffers.back(); }
    FakeClock clock;
    CTimerEventQueue timers{clock};
    FakeBackend* backend = nullptr;
    CSoundManager* manager = nullptr;
    CSoundLibrary* library = nullptr;
    WarningCapture warnings;
    CScriptEngineImpl engine{nullptr, warnings.Sink()};
};

CSoundHandle* HandleOf(CScriptSound* record) {
    return record != nullptr ? dynamic_cast<CSoundHandle*>(record->sound.Get()) : nullptr;
}

TEST_F(SoundLibraryTest, TheNamespaceHoldsEveryFunctionInTableOrder) {
    EXPECT_EQ(std::vector<std::string>({"Create", "Release", "Load", "Play", "Stop", "Close", "SetVolume", "SetPan",
                                        "SetLoop", "SetStreamLoad", "IsPlay", "IsLoop"}),
              MemberNames(engine, "Sound"));
}

// Settings made before the first Load are kept and applied by Play; the
// functions that need a sound answer 1 (or 0) until one is loaded.
TEST_F(SoundLibraryTest, SettingsBeforeTheFirstLoadAreKeptAndAppliedAtPlay) {
    const Bytes data = MakeWaveFile("fx.wav", 0.5);
    Compile(
        "int h; int g;\n"
        "function main() {\n"
        "  h = Sound::Create(); g = Sound::Create();\n"
        "  Test::Put(h != 0 && g != 0 && h != g);\n"
        "  Test::Put(Sound::IsLoop(h));\n"
        "  Test::Put(Sound::SetVolume(h, 5000)); Test::Put(Sound::SetPan(h, -3));\n"
        "  Test::Put(Sound::SetLoop(h, 1)); Test::Put(Sound::IsLoop(h));\n"
        "  Test::Put(Sound::SetStreamLoad(h, 0));\n"
        "  Test::Put(Sound::Play(h)); Test::Put(Sound::Stop(h)); Test::Put(Sound::IsPlay(h));\n"
        "  Test::Put(Sound::Close(h));\n"
        "  Test::Put(Sound::Load(h, \"fx\"));\n"
        "  suspend;\n"
        "  Test::Put(Sound::Play(h)); Test::Put(Sound::IsPlay(h));\n"
        "  suspend;\n"
        "  Test::Put(Sound::IsPlay(h)); Test::Put(Sound::IsLoop(h)); Test::Put(Sound::IsLoop(g));\n"
        "}\n");
    EXPECT_EQ(Values({1, 0, 1, 1, 1, 1, 0, 1, 0, 0, 0, 0}), RunFrame());
    EXPECT_EQ(2, library->HandleCount());
    EXPECT_EQ(Values({0, 1}), RunFrame());
    FakeBuffer* buffer = LastBuffer();
    EXPECT_EQ(-1000, buffer->Volume()) << "5000 is 10 dB down";
    int32_t pan = 0;
    buffer->GetPan(&pan);
    EXPECT_EQ(-10000, pan);
    EXPECT_TRUE(buffer->IsLooping());
    // A static sound: the whole file is in the buffer and loops.
    EXPECT_EQ(data, buffer->Contents());
    buffer->Advance((OrvDword)data.size() * 2 + 10);
    EXPECT_EQ(Values({1, 1, 0}), RunFrame(0));
}

// Scripts name files without extension: an Ogg Vorbis file wins over a
// WAVE file of the same name, and SetStreamLoad picks the kind of the next
// load. A name that loads as neither leaves the null sound.
TEST_F(SoundLibraryTest, LoadPrefersOggThenWaveAndMakesTheKindStreamLoadAsks) {
    MakeOggFile("both.ogg");
    MakeWaveFile("both.wav", 0.5);
    MakeWaveFile("only.wav", 0.5);
    Compile(
        "int h;\n"
        "function main() {\n"
        "  h = Sound::Create(); Test::Put(h); suspend;\n"
        "  Test::Put(Sound::Load(h, \"both\")); suspend;\n"
        "  Test::Put(Sound::Load(h, \"only\")); suspend;\n"
        "  Sound::SetStreamLoad(h, 0);\n"
        "  Test::Put(Sound::Load(h, \"both\")); suspend;\n"
        "  Test::Put(Sound::Load(h, \"only\")); suspend;\n"
        "  Test::Put(Sound::Load(h, \"missing\"));\n"
        "  Test::Put(Sound::Play(h)); Test::Put(Sound::IsPlay(h)); Test::Put(Sound::Stop(h)); suspend;\n"
        "  Test::Put(Sound::Load(h, \"\"));\n"
        "}\n");
    const Values first = RunFrame();
    ASSERT_EQ(1u, first.size());
    CScriptSound* record = library->Find(first[0]);
    ASSERT_NE(nullptr, record);
    EXPECT_FALSE(record->sound) << "no sound before the first Load";
    struct Step {
        const char* what;
        const char* file;
        bool streamed;
    };
    const Step steps[] = {
        {"both exist: the Ogg file, streamed by default", "both.ogg", true},
        {"only the WAVE file exists", "only.wav", true},
        {"SetStreamLoad(0), both exist", "both.ogg", false},
        {"SetStreamLoad(0), only the WAVE file", "only.wav", false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        EXPECT_EQ(Values({0}), RunFrame());
        CSoundHandle* handle = HandleOf(record);
        ASSERT_NE(nullptr, handle);
        EXPECT_EQ(step.streamed, handle->IsStreaming());
        EXPECT_EQ(step.file, handle->GetFileName());
        // The earlier load's sound is gone: one handle is alive.
        EXPECT_EQ(1, manager->GetHandleCount());
    }
    // The null sound's Play answers 0 and plays nothing.
    EXPECT_EQ(Values({1, 0, 0, 0}), RunFrame());
    ASSERT_TRUE(record->sound);
    EXPECT_EQ(CWaveSound::kNullKind, record->sound->GetKind());
    EXPECT_EQ(0, manager->GetHandleCount());
    EXPECT_EQ(Values({1}), RunFrame(0));
    // A null name loads nothing either.
    EXPECT_EQ(1, library->Load(*record, nullptr));
}

TEST_F(SoundLibraryTest, VolumeScaleIsAboutTenDecibelsPerHalvingWithSilenceAtTwentyAndBelow) {
    struct Case {
        int script;
        int32_t decibels;
    };
    const Case cases[] = {
        {10000, 0},     {5000, -1000},   {2500, -2000},   {1000, -3322},   {21, -8895},
        {20, -10000},   {1, -10000},     {0, -10000},     {-500, -10000},  {9999, 0},
        {7071, -500},   {20000, 0},      {0x7FFFFFFF, 0}, {-0x7FFFFFFF, -10000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.decibels, ScriptVolumeToDecibels(c.script)) << c.script;
    }
}

// Volume and pan reach the sound at once when one is loaded; the handle
// remembers them for the next Play either way.
TEST_F(SoundLibraryTest, VolumeAndPanReachTheLoadedSoundAndTheNextPlay) {
    MakeWaveFile("fx.wav", 0.5);
    Compile(
        "int h;\n"
        "function main() {\n"
        "  h = Sound::Create(); Sound::SetStreamLoad(h, 0); Sound::Load(h, \"fx\");\n"
        "  suspend;\n"
        "  Test::Put(Sound::SetVolume(h, 2500)); Test::Put(Sound::SetPan(h, 1)); suspend;\n"
        "  Test::Put(Sound::SetVolume(h, 20)); Test::Put(Sound::SetPan(h, -10000)); suspend;\n"
        "  Test::Put(Sound::SetVolume(h, 10000)); Test::Put(Sound::SetPan(h, 0)); suspend;\n"
        "  Test::Put(Sound::Play(h));\n"
        "}\n");
    RunFrame();
    FakeBuffer* buffer = LastBuffer();
    struct Step {
        int32_t volume;
        int32_t pan;
    };
    const Step steps[] = {{-2000, 10000}, {-10000, -10000}, {0, 0}};
    for (const Step& step : steps) {
        EXPECT_EQ(Values({0, 0}), RunFrame());
        EXPECT_EQ(step.volume, buffer->Volume());
        int32_t pan = 1;
        buffer->GetPan(&pan);
        EXPECT_EQ(step.pan, pan);
    }
    // Something else changed the sound meanwhile: Play puts the handle's
    // settings back.
    buffer->SetVolume(-4000);
    buffer->SetPan(2000);
    EXPECT_EQ(Values({0}), RunFrame(0));
    EXPECT_EQ(0, buffer->Volume());
    int32_t pan = 1;
    buffer->GetPan(&pan);
    EXPECT_EQ(0, pan);
}

// Stop fades the sound out on the timer events: 10 dB at once and every
// 10 ms, then the sound stops and gets its volume back.
TEST_F(SoundLibraryTest, StopFadesOutThenStopsAndRestoresTheVolume) {
    MakeWaveFile("fx.wav", 1.0);
    Compile(
        "int h;\n"
        "function main() {\n"
        "  h = Sound::Create(); Sound::SetStreamLoad(h, 0); Sound::Load(h, \"fx\");\n"
        "  Sound::SetVolume(h, 5000); Sound::SetLoop(h, 1); Sound::Play(h);\n"
        "  suspend;\n"
        "  Test::Put(Sound::Stop(h)); Test::Put(Sound::IsPlay(h));\n"
        "  suspend;\n"
        "  Test::Put(Sound::IsPlay(h));\n"
        "}\n");
    clock.now = 1000;
    RunFrame();
    FakeBuffer* buffer = LastBuffer();
    ASSERT_TRUE(buffer->IsPlaying());
    EXPECT_EQ(Values({0, 1}), RunFrame());
    EXPECT_EQ(-2000, buffer->Volume());
    At(10);
    EXPECT_EQ(-3000, buffer->Volume());
    At(80);
    EXPECT_EQ(-10000, buffer->Volume());
    EXPECT_TRUE(buffer->IsPlaying());
    At(90);
    EXPECT_FALSE(buffer->IsPlaying());
    EXPECT_EQ(-1000, buffer->Volume());
    EXPECT_EQ(Values({0}), RunFrame(0));
}

// Close releases the sound but keeps the handle and its settings: the
// released sound is not heard again, a new Load plays with the settings.
TEST_F(SoundLibraryTest, AClosedHandleIsSilentUntilLoadedAgain) {
    const Bytes data = MakeWaveFile("fx.wav", 0.25);
    Compile(
        "int h;\n"
        "function main() {\n"
        "  h = Sound::Create(); Sound::SetStreamLoad(h, 0); Sound::SetVolume(h, 1000);\n"
        "  Sound::Load(h, \"fx\"); Sound::Play(h);\n"
        "  suspend;\n"
        "  Test::Put(Sound::Close(h)); Test::Put(Sound::IsPlay(h));\n"
        "  Test::Put(Sound::Play(h)); Test::Put(Sound::IsPlay(h));\n"
        "  Test::Put(Sound::Stop(h)); Test::Put(Sound::Close(h));\n"
        "  suspend;\n"
        "  Test::Put(Sound::Load(h, \"fx\")); Test::Put(Sound::Play(h));\n"
        "}\n");
    RunFrame();
    FakeBuffer* first = LastBuffer();
    first->Advance(100);
    EXPECT_EQ(Values({0, 0, 1, 0, 0, 0}), RunFrame());
    first->Advance((OrvDword)data.size());
    EXPECT_EQ(100u, first->Heard().size()) << "the closed sound was heard again";
    EXPECT_EQ(Values({0, 0}), RunFrame(0));
    FakeBuffer* second = LastBuffer();
    EXPECT_TRUE(second->IsPlaying());
    EXPECT_EQ(-3322, second->Volume());
}

// Released and invented handles are looked up, never dereferenced: they act
// like handles without a sound and change nothing.
TEST_F(SoundLibraryTest, ReleasedAndInventedHandlesChangeNothing) {
    MakeWaveFile("fx.wav", 0.5);
    Compile(
        "int h; int k; int bad;\n"
        "function each(int x) {\n"
        "  Test::Put(Sound::Load(x, \"fx\")); Test::Put(Sound::Play(x)); Test::Put(Sound::Stop(x));\n"
        "  Test::Put(Sound::Close(x)); Test::Put(Sound::SetVolume(x, 100)); Test::Put(Sound::SetPan(x, 1));\n"
        "  Test::Put(Sound::SetLoop(x, 1)); Test::Put(Sound::SetStreamLoad(x, 0)); Test::Put(Sound::IsPlay(x));\n"
        "  Test::Put(Sound::IsLoop(x)); Test::Put(Sound::Release(x));\n"
        "}\n"
        "function main() {\n"
        "  h = Sound::Create(); k = Sound::Create();\n"
        "  Sound::SetLoop(k, 1); Sound::Load(h, \"fx\"); Sound::Play(h);\n"
        "  Test::Put(Sound::Release(h)); suspend;\n"
        "  each(h); suspend;\n"
        "  each(12345); suspend;\n"
        "  each(0); suspend;\n"
        "  Test::Put(Sound::IsLoop(k));\n"
        "}\n");
    EXPECT_EQ(Values({0}), RunFrame());
    EXPECT_EQ(1, library->HandleCount());
    // The released handle's sound is gone with it.
    EXPECT_EQ(0, manager->GetHandleCount());
    const Values unknown = {1, 1, 0, 0, 1, 1, 1, 0, 0, 0, 0};
    for (const char* what : {"released", "invented", "zero"}) {
        SCOPED_TRACE(what);
        EXPECT_EQ(unknown, RunFrame());
        EXPECT_EQ(1, library->HandleCount());
        EXPECT_EQ(0, manager->GetHandleCount());
    }
    EXPECT_EQ(Values({1}), RunFrame(0));
}

// A streamed sound plays from its worker; the library's end releases every
// sound it still holds, which ends the worker and frees the output.
TEST_F(SoundLibraryTest, TheLibrarysEndReleasesEverySoundAndEndsTheirWorkers) {
    MakeWaveFile("long.wav", 5.0);
    MakeWaveFile("fx.wav", 0.5);
    Compile(
        "int a; int b; int c;\n"
        "function main() {\n"
        "  a = Sound::Create(); b = Sound::Create(); c = Sound::Create();\n"
        "  Test::Put(Sound::Load(a, \"long\")); Test::Put(Sound::Play(a));\n"
        "  Sound::SetStreamLoad(b, 0); Test::Put(Sound::Load(b, \"fx\")); Test::Put(Sound::Play(b));\n"
        "  Test::Put(Sound::IsPlay(a)); Test::Put(Sound::IsPlay(b));\n"
        "}\n");
    EXPECT_EQ(Values({0, 0, 0, 0, 1, 1}), RunFrame(0));
    EXPECT_EQ(2, manager->GetHandleCount());
    manager->Stop();
    EXPECT_EQ(1, backend->outputsAlive) << "the handles still use the output";
    delete library;
    library = nullptr;
    EXPECT_EQ(0, manager->GetHandleCount());
    EXPECT_EQ(0, backend->outputsAlive);
}

// Every function with one argument too many or too few: the exact warning,
// 0 at once, and the handle unchanged.
const argcount::Case kWrongCounts[] = {
    {"Sound::Create(1)", "Sound::Create"},
    {"Sound::Release()", "Sound::Release"},
    {"Sound::Load(h)", "Sound::Load"},
    {"Sound::Load(h, \"fx\", 1)", "Sound::Load"},
    {"Sound::Play()", "Sound::Play"},
    {"Sound::Play(h, 1)", "Sound::Play"},
    {"Sound::Stop()", "Sound::Stop"},
    {"Sound::Close(h, h)", "Sound::Close"},
    {"Sound::SetVolume(h)", "Sound::SetVolume"},
    {"Sound::SetPan(h, 1, 1)", "Sound::SetPan"},
    {"Sound::SetLoop(h)", "Sound::SetLoop"},
    {"Sound::SetStreamLoad(h)", "Sound::SetStreamLoad"},
    {"Sound::IsPlay()", "Sound::IsPlay"},
    {"Sound::IsLoop(h, 0)", "Sound::IsLoop"},
};

TEST_F(SoundLibraryTest, WrongArgumentCountsWarnWithTheExactTextAndReturnZeroAtOnce) {
    MakeWaveFile("fx.wav", 0.5);
    // A handle with a loaded, playing, looping sound; after the call the
    // program checks that it still is.
    const std::string check = "Test::Put(Sound::IsPlay(h) && Sound::IsLoop(h));\n";
    argcount::CheckWrongArgCounts(
        kWrongCounts, warnings,
        [&](const char* call) {
            Compile(std::string("int h;\nfunction main() {\n"
                                "  h = Sound::Create(); Sound::SetStreamLoad(h, 0); Sound::Load(h, \"fx\");\n"
                                "  Sound::SetLoop(h, 1); Sound::Play(h);\n"
                                "  Test::Put(") +
                    call + ");\n  " + check + "  Sound::Release(h);\n}\n");
        },
        [&]() {
            EXPECT_EQ(Values({0, 1}), RunFrame(0));
            EXPECT_EQ(0, library->HandleCount());
        });
}

}  // namespace
