// The format check every decoder and sound runs before a buffer is made:
// the edges of what the device plays, each refusal naming its field, and
// formats whose derived fields wrapped round in 32 bits.
#include <gtest/gtest.h>

#include <string>

#include "audio/wave_format.h"

namespace {

// Takes each field as given, so a case can hold fields that contradict each other.
OrvWaveFormat Format(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, uint16_t blockAlign,
                     uint32_t avgBytesPerSec) {
    OrvWaveFormat format = {};
    format.formatTag = tag;
    format.channels = channels;
    format.samplesPerSec = rate;
    format.bitsPerSample = bits;
    format.blockAlign = blockAlign;
    format.avgBytesPerSec = avgBytesPerSec;
    return format;
}

// Derives the block and byte rate, so a case built here differs from playable PCM just in the
// values passed: 16-bit stereo at 44100 Hz gives 4 and 176400. The division rounds down, so 4-bit
// mono gets a block of 0.
OrvWaveFormat Pcm(uint16_t channels, uint32_t rate, uint16_t bits) {
    const uint16_t block = (uint16_t)(channels * bits / 8);
    return Format(1, channels, rate, bits, block, rate * block);
}

struct FormatCase {
    const char* what;
    OrvWaveFormat format;
    const char* field;  // null: playable
};

// A verdict has two halves that must agree: IsFine, and the name of the field at fault. Null names
// are compared as empty strings, because a std::string cannot be built from null and comparing the
// pointers would compare addresses.
void ExpectVerdicts(FormatFault (*check)(const OrvWaveFormat&), std::initializer_list<FormatCase> cases) {
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.what);
        const FormatFault fault = check(c.format);
        EXPECT_EQ(c.field == nullptr, fault.IsFine());
        EXPECT_EQ(std::string(c.field != nullptr ? c.field : ""), std::string(fault.field != nullptr ? fault.field : ""));
    }
}

// Where several fields are wrong, the expected name also fixes the order of the checks. 4-bit mono
// has a zero block and byte rate, yet the bits are named; the 0x11 case has 4 bits, yet the tag is
// named. For 16-bit stereo at 22050 Hz the exact byte rate is 88200, so 88199 is refused.
TEST(WaveFormatTest, PlayablePcmIsEightOrSixteenBitMonoOrStereoFrom100HzTo192kHz) {
    ExpectVerdicts(CheckPlayablePcm, {
        {"8-bit mono at 100 Hz", Pcm(1, 100, 8), nullptr},
        {"16-bit stereo at 192 kHz", Pcm(2, 192000, 16), nullptr},
        {"16-bit stereo at 44.1 kHz", Pcm(2, 44100, 16), nullptr},
        {"99 Hz", Pcm(1, 99, 8), "nSamplesPerSec"},
        {"192001 Hz", Pcm(2, 192001, 16), "nSamplesPerSec"},
        {"no channels", Pcm(0, 22050, 16), "nChannels"},
        {"three channels", Pcm(3, 22050, 16), "nChannels"},
        {"255 channels", Pcm(255, 22050, 16), "nChannels"},
        {"4 bits", Pcm(1, 22050, 4), "wBitsPerSample"},
        {"24 bits", Pcm(2, 22050, 24), "wBitsPerSample"},
        {"64 bits", Pcm(1, 22050, 64), "wBitsPerSample"},
        {"not PCM", Format(0x11, 1, 22050, 4, 512, 11100), "wFormatTag"},
        {"block align of mono for stereo", Format(1, 2, 22050, 16, 2, 44100), "nBlockAlign"},
        {"byte rate one short", Format(1, 2, 22050, 16, 4, 88199), "nAvgBytesPerSec"},
        {"no byte rate", Format(1, 1, 22050, 16, 2, 0), "nAvgBytesPerSec"},
        {"4 GB a second", Format(1, 2, 44100, 16, 4, 0xFFFFFFFFu), "nAvgBytesPerSec"},
    });
}

// Compressed data has no exact byte rate to compare with, so there is an upper bound: 192000 Hz x
// 2 channels x 4 bytes = 1536000, and the last case is one above it. A bit depth of 0 is accepted.
TEST(WaveFormatTest, CompressedSourcesNeedSaneFieldsAndAreNeverPcm) {
    ExpectVerdicts(CheckCompressedSource, {
        {"IMA ADPCM", Format(0x11, 2, 44100, 4, 2048, 89422), nullptr},
        {"no bits given", Format(0x55, 2, 44100, 0, 1, 16000), nullptr},
        {"PCM", Pcm(2, 44100, 16), "wFormatTag"},
        {"three channels", Format(0x11, 3, 44100, 4, 2048, 89422), "nChannels"},
        {"rate 0", Format(0x11, 1, 0, 4, 512, 11100), "nSamplesPerSec"},
        {"no block size", Format(0x11, 1, 22050, 4, 0, 11100), "nBlockAlign"},
        {"no byte rate", Format(0x11, 1, 22050, 4, 512, 0), "nAvgBytesPerSec"},
        {"more bytes a second than 32-bit PCM", Format(0x11, 2, 192000, 4, 512, 1536001), "nAvgBytesPerSec"},
    });
}

// The converting decoders build their output from a source's channels and
// rate: whatever those are, the result is either refused or playable with
// exact fields, never playable with fields that wrapped round.
TEST(WaveFormatTest, ABuiltSixteenBitFormatIsRefusedOrExact) {
    // The large sources overflow different fields: 0x40000000 Hz x 4 bytes is 2^32, which wraps to
    // 0 in 32 bits, and 0x8000 channels x 2 bytes wraps to 0 in a 16-bit block.
    const struct {
        uint16_t channels;
        uint32_t rate;
    } sources[] = {{1, 22050}, {2, 192000}, {2, 0x40000000}, {2, 0xFFFFFFFFu}, {0x8000, 44100}, {0xFFFF, 0x7FFFFFFF}};
    for (const auto& s : sources) {
        SCOPED_TRACE(testing::Message() << s.channels << " channels at " << s.rate);
        const OrvWaveFormat format = MakePcm16Format(s.channels, s.rate);
        const bool playable = CheckPlayablePcm(format).IsFine();
        // Checking channels and rate alone must give the same answer as checking the built format.
        EXPECT_EQ(CheckChannelsAndRate(s.channels, s.rate).IsFine(), playable);
        EXPECT_NE(0u, format.avgBytesPerSec);
        if (playable) {
            // The product is taken in 64 bits so that the expected value cannot wrap as well;
            // 192000 Hz stereo gives 768000.
            EXPECT_EQ((uint64_t)s.rate * s.channels * 2, format.avgBytesPerSec);
        }
    }
}

}  // namespace
