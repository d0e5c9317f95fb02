// libvorbis: a sine encoded with vorbisenc into memory decodes through
// ov_open_callbacks (over memory, as the engine reads its file stream) with
// the right length, level and pitch, and seeks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "tests/audio/vorbis_memory.h"

namespace {

constexpr long kRate = 22050;
constexpr long kSamples = kRate;  // one second
constexpr double kFrequency = 440.0;
constexpr double kAmplitude = 0.5;
constexpr double kPi = 3.14159265358979323846;

// One second of the sine, encoded.
bool EncodeSine(std::vector<uint8_t>* out) {
  std::vector<float> samples(kSamples);
  for (long i = 0; i < kSamples; ++i) {
    samples[i] = float(kAmplitude * std::sin(2 * kPi * kFrequency * double(i) / kRate));
  }
  return audiotest::EncodeVorbis(1, kRate, samples, out);
}

// The 16-bit samples from where the file stands to its end.
std::vector<int16_t> ReadAll(OggVorbis_File* vf) {
  const std::vector<uint8_t> bytes = audiotest::ReadPcm16(vf);
  std::vector<int16_t> pcm(bytes.size() / 2);
  std::memcpy(pcm.data(), bytes.data(), pcm.size() * 2);
  return pcm;
}

class VorbisRoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(EncodeSine(&file_));
    ASSERT_GT(file_.size(), 1000u);
    mem_ = audiotest::MemorySource{&file_, 0};
    ASSERT_EQ(0, ov_open_callbacks(&mem_, &vf_, nullptr, 0, audiotest::kMemoryCallbacks));
    open_ = true;
  }
  void TearDown() override {
    if (open_) ov_clear(&vf_);
  }

  std::vector<uint8_t> file_;
  audiotest::MemorySource mem_{};
  OggVorbis_File vf_{};
  bool open_ = false;
};

TEST_F(VorbisRoundTrip, DecodesLengthLevelAndPitch) {
  const vorbis_info* info = ov_info(&vf_, -1);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->channels, 1);
  EXPECT_EQ(info->rate, kRate);
  EXPECT_EQ(ov_pcm_total(&vf_, -1), kSamples);

  const std::vector<int16_t> pcm = ReadAll(&vf_);
  ASSERT_EQ(static_cast<long>(pcm.size()), kSamples);

  // Skip the edges, where the codec's windows make the level ramp.
  double sum_sq = 0;
  int crossings = 0;
  const size_t from = 2048, to = pcm.size() - 2048;
  for (size_t i = from; i < to; ++i) {
    const double s = pcm[i] / 32768.0;
    sum_sq += s * s;
    if ((pcm[i - 1] < 0) != (pcm[i] < 0)) ++crossings;
  }
  const double rms = std::sqrt(sum_sq / double(to - from));
  EXPECT_NEAR(rms, kAmplitude / std::sqrt(2.0), 0.05);
  const double seconds = double(to - from) / kRate;
  EXPECT_NEAR(crossings / (2 * seconds), kFrequency, 10.0);
}

TEST_F(VorbisRoundTrip, SeeksToASample) {
  ASSERT_EQ(0, ov_pcm_seek(&vf_, kSamples / 2));
  EXPECT_EQ(ov_pcm_tell(&vf_), kSamples / 2);
  const std::vector<int16_t> rest = ReadAll(&vf_);
  EXPECT_EQ(static_cast<long>(rest.size()), kSamples - kSamples / 2);
}

TEST(VorbisOpen, NonOggDataIsRefused) {
  const std::vector<uint8_t> junk(4096, 0x33);
  audiotest::MemorySource mem{&junk, 0};
  OggVorbis_File vf;
  EXPECT_LT(ov_open_callbacks(&mem, &vf, nullptr, 0, audiotest::kMemoryCallbacks), 0);
}

}  // namespace
