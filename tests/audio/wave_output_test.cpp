// The DirectSound output's own rules that need no device: the primary format
// asked for by each index, the sound list, restoring every listed sound when
// the application is activated again (without consuming the message), and
// null buffers while the device is not ready.
#include <gtest/gtest.h>

#include "app/message_handler_list.h"
#include "audio/wave_output_direct_sound.h"
#include "audio/wave_sound.h"

namespace {

// A sound of a given kind that counts its restores.
class CountingSound : public CNullSound {
public:
    explicit CountingSound(int kind) : m_kind(kind) {}
    int GetKind() override { return m_kind; }
    int Restore() override {
        ++restores;
        return 0;
    }
    int restores = 0;

private:
    int m_kind;
};

TEST(WaveOutputTest, ThePrimaryFormatOfEachIndex) {
    struct Case {
        int rate, bits, stereo;
        uint32_t samplesPerSec;
        uint16_t bitsPerSample, channels, blockAlign;
        uint32_t avgBytesPerSec;
    } cases[] = {
        {3, 1, 1, 44100, 16, 2, 4, 176400},
        {0, 0, 0, 11025, 8, 1, 1, 11025},
        {1, 1, 0, 22050, 16, 1, 2, 44100},
        {1, 0, 1, 22050, 8, 2, 2, 44100},
    };
    for (const Case& c : cases) {
        const OrvWaveFormat f = CWaveOutputDirectSound::PrimaryFormat(c.rate, c.bits, c.stereo);
        EXPECT_EQ(1, +f.formatTag);
        EXPECT_EQ(c.samplesPerSec, +f.samplesPerSec);
        EXPECT_EQ(c.bitsPerSample, +f.bitsPerSample);
        EXPECT_EQ(c.channels, +f.channels);
        EXPECT_EQ(c.blockAlign, +f.blockAlign);
        EXPECT_EQ(c.avgBytesPerSec, +f.avgBytesPerSec);
        EXPECT_EQ(0, +f.extraSize);
    }
}

TEST(WaveOutputTest, ActivationRestoresEveryListedSoundAndPassesTheMessageOn) {
    CMessageHandlerList handlers;
    {
        CWaveOutputDirectSound output(nullptr, &handlers);
        EXPECT_EQ(1, handlers.GetCount());
        CountingSound staticSound(CWaveSound::kStaticKind), streamed(CWaveSound::kStreamKind);
        CountingSound handle(CWaveSound::kHandleKind), null(CWaveSound::kNullKind);
        EXPECT_EQ(0, output.Register(&staticSound));
        EXPECT_EQ(0, output.Register(&streamed));
        EXPECT_EQ(1, output.Register(&handle));  // only static and streamed sounds are listed
        EXPECT_EQ(1, output.Register(&null));
        EXPECT_EQ(2, output.GetRegisteredCount());

        EXPECT_EQ(0, handlers.Dispatch(nullptr, CWaveOutputDirectSound::kWmActivateApp, 1, 0, nullptr));
        EXPECT_EQ(1, staticSound.restores);
        EXPECT_EQ(1, streamed.restores);
        EXPECT_EQ(0, handle.restores);
        // Deactivation and other messages restore nothing.
        EXPECT_EQ(0, output.OnMessage(nullptr, CWaveOutputDirectSound::kWmActivateApp, 0, 0));
        EXPECT_EQ(0, output.OnMessage(nullptr, 0x0010, 1, 0));
        EXPECT_EQ(1, staticSound.restores);

        output.Unregister(&staticSound);
        output.OnMessage(nullptr, CWaveOutputDirectSound::kWmActivateApp, 1, 0);
        EXPECT_EQ(1, staticSound.restores);
        EXPECT_EQ(2, streamed.restores);
        output.Unregister(&streamed);
    }
    EXPECT_EQ(0, handlers.GetCount());
}

TEST(WaveOutputTest, WithoutAReadyDeviceBuffersAreNullAndNoFormatIsSet) {
    CWaveOutputDirectSound output(nullptr, nullptr);
    EXPECT_EQ(1, output.IsOutput());
    EXPECT_EQ(3, output.SetPrimaryFormat(3, 1, 1));
    EXPECT_EQ(-1, output.GetPrimaryFormatCode());
    SharedPtr<CDirectSoundBuffer> buffer = output.CreateBufferWrapper();
    EXPECT_EQ(0, buffer->IsValid());
    void* p1 = &output;
    void* p2 = &output;
    OrvDword n1 = 7, n2 = 7;
    EXPECT_EQ(0, buffer->Lock(0, 100, &p1, &n1, &p2, &n2));
    EXPECT_EQ(nullptr, p1);
    EXPECT_EQ(nullptr, p2);
    EXPECT_EQ(0u, n1 + n2);
}

}  // namespace
