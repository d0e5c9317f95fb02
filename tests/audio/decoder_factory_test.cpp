// The decoder factory tries Ogg Vorbis, then PCM WAVE, then the ACM, and
// every failed attempt leaves its own lines in the debug log; what nothing
// opens gets the null decoder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/acm_stream.h"
#include "audio/decoder_factory.h"
#include "audio/ogg_vorbis_stream.h"
#include "audio/wave_stream.h"
#include "tests/audio/audio_test_support.h"
#include "tests/audio/expected_texts.h"

namespace {

using namespace audiotest;

enum class Kind { kNull, kOgg, kWave, kAcm };

Kind KindOf(CAudioStream* stream) {
    if (dynamic_cast<COggVorbisStream*>(stream) != nullptr) return Kind::kOgg;
    if (dynamic_cast<CWaveStream*>(stream) != nullptr) return Kind::kWave;
    if (dynamic_cast<CACMStream*>(stream) != nullptr) return Kind::kAcm;
    if (dynamic_cast<CNullAudioStream*>(stream) != nullptr) return Kind::kNull;
    return Kind::kNull;
}

class DecoderFactoryTest : public AudioTest {};

struct FactoryCase {
    const char* what;
    const char* path;
    Kind kind;
    std::vector<std::string> log;
};

TEST_F(DecoderFactoryTest, ThePartsOrderAndWhatEachFailedAttemptLogs) {
    Bytes ogg;
    ASSERT_TRUE(EncodeVorbis(2, 22050, SineFloat(2, 22050, 0.5, 440, 0.5), &ogg));
    WriteFileBytes("music.ogg", ogg);
    WaveFormat pcm;
    WriteFileBytes("effect.wav", MakeWave(pcm, PatternBytes(2000)));
    // The content decides, not the name.
    WriteFileBytes("named.ogg", MakeWave(pcm, PatternBytes(2000)));
    WriteFileBytes("text.wav", Bytes(300, 'q'));
    // PCM the PCM decoder refuses is not handed on to the ACM, whose PCM
    // converter would trust its fields.
    WaveFormat noByteRate;
    noByteRate.overrideDerived = true;
    noByteRate.blockAlign = 2;
    noByteRate.avgBytesPerSec = 0;
    WriteFileBytes("norate.wav", MakeWave(noByteRate, PatternBytes(2000)));

    const FactoryCase cases[] = {
        {"Ogg Vorbis", "music.ogg", Kind::kOgg, {}},
        {"PCM WAVE", "effect.wav", Kind::kWave, {}},
        {"PCM WAVE named .ogg", "named.ogg", Kind::kWave, {}},
        {"neither", "text.wav", Kind::kNull, {expected::kWaveNoWaveChunk, expected::kAcmNoWaveChunk}},
        {"missing", "missing.wav", Kind::kNull, {}},
        {"PCM without a byte rate", "norate.wav", Kind::kNull,
         {Printed(expected::kWaveBadFormatFormat, "nAvgBytesPerSec", 0),
          Printed(expected::kAcmBadFormatFormat, "wFormatTag", 1)}},
#if defined(_WIN32)
        {"IMA ADPCM through the ACM", "..\\ima_stereo.wav", Kind::kAcm, {expected::kWaveNotPcm}},
#else
        // Without an ACM a compressed file cannot be decoded.
        {"IMA ADPCM without an ACM", "..\\ima_stereo.wav", Kind::kNull,
         {expected::kWaveNotPcm, expected::kAcmNoDriver}},
#endif
    };
    CAudioDecoderFactory factory;
    for (const FactoryCase& c : cases) {
        SCOPED_TRACE(c.what);
        ClearDebugLog();
        SharedPtr<CAudioStream> decoder = factory.OpenDecoder(c.path);
        ASSERT_FALSE(decoder.IsEmpty());
        EXPECT_EQ(c.kind, KindOf(decoder.Get()));
        EXPECT_EQ(c.kind == Kind::kNull, decoder->GetFormat() == nullptr);
        EXPECT_EQ(c.log, DebugLogLines());
    }
}

TEST_F(DecoderFactoryTest, TheNullDecoderAnswersZeroToEverything) {
    CAudioDecoderFactory factory;
    SharedPtr<CAudioStream> decoder = factory.OpenDecoder("nothing.wav");
    uint8_t buffer[8];
    EXPECT_EQ(nullptr, decoder->GetFormat());
    EXPECT_EQ(0u, decoder->Read(buffer, sizeof buffer));
    EXPECT_EQ(0u, decoder->GetLength());
    EXPECT_EQ(0, decoder->Seek(100));
    EXPECT_EQ(0, decoder->Tell());
    EXPECT_EQ(0, decoder->Open("x"));
}

}  // namespace
