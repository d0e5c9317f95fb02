// libvorbis: a sine encoded with vorbisenc into memory decodes through
// ov_open_callbacks with the right length, level and pitch, and seeks.
#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr long kRate = 22050;
constexpr long kSamples = kRate;  // one second
constexpr double kFrequency = 440.0;
constexpr double kAmplitude = 0.5;
constexpr double kPi = 3.14159265358979323846;

void AppendPage(const ogg_page& page, std::vector<uint8_t>* out) {
  out->insert(out->end(), page.header, page.header + page.header_len);
  out->insert(out->end(), page.body, page.body + page.body_len);
}

bool EncodeSine(std::vector<uint8_t>* out) {
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, 1, kRate, 0.4f) != 0) {
    vorbis_info_clear(&vi);
    return false;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block vb;
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 1234);

  ogg_packet header, comments, codebooks;
  vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comments);
  ogg_stream_packetin(&os, &codebooks);
  ogg_page page;
  while (ogg_stream_flush(&os, &page) != 0) AppendPage(page, out);

  long done = 0;
  bool eos = false;
  while (!eos) {
    const long chunk = done < kSamples ? std::min(1024L, kSamples - done) : 0;
    if (chunk > 0) {
      float** buffer = vorbis_analysis_buffer(&vd, chunk);
      for (long i = 0; i < chunk; ++i) {
        buffer[0][i] = float(kAmplitude * std::sin(2 * kPi * kFrequency * double(done + i) / kRate));
      }
      vorbis_analysis_wrote(&vd, chunk);
      done += chunk;
    } else {
      vorbis_analysis_wrote(&vd, 0);  // end of stream
    }
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&vd, &packet)) {
        ogg_stream_packetin(&os, &packet);
        while (ogg_stream_pageout(&os, &page) != 0) {
          AppendPage(page, out);
          if (ogg_page_eos(&page)) eos = true;
        }
      }
    }
  }
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return true;
}

// The engine reads Ogg data through its own file stream; this cursor plays
// that part over memory.
struct MemoryFile {
  const std::vector<uint8_t>* data;
  size_t pos;
};

size_t MemRead(void* ptr, size_t size, size_t count, void* source) {
  auto* f = static_cast<MemoryFile*>(source);
  const size_t want = size * count;
  const size_t left = f->data->size() - f->pos;
  const size_t n = want < left ? want : left;
  std::memcpy(ptr, f->data->data() + f->pos, n);
  f->pos += n;
  return size ? n / size : 0;
}

int MemSeek(void* source, ogg_int64_t offset, int whence) {
  auto* f = static_cast<MemoryFile*>(source);
  ogg_int64_t base = 0;
  if (whence == SEEK_CUR) base = static_cast<ogg_int64_t>(f->pos);
  if (whence == SEEK_END) base = static_cast<ogg_int64_t>(f->data->size());
  const ogg_int64_t target = base + offset;
  if (target < 0 || target > static_cast<ogg_int64_t>(f->data->size())) return -1;
  f->pos = static_cast<size_t>(target);
  return 0;
}

long MemTell(void* source) { return static_cast<long>(static_cast<MemoryFile*>(source)->pos); }

const ov_callbacks kMemoryCallbacks = {MemRead, MemSeek, nullptr, MemTell};

std::vector<int16_t> ReadAll(OggVorbis_File* vf) {
  std::vector<int16_t> pcm;
  char buffer[4096];
  int section = 0;
  for (;;) {
    const long got = ov_read(vf, buffer, sizeof buffer, 0, 2, 1, &section);
    if (got <= 0) break;
    const size_t at = pcm.size();
    pcm.resize(at + got / 2);
    std::memcpy(&pcm[at], buffer, got);
  }
  return pcm;
}

class VorbisRoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(EncodeSine(&file_));
    ASSERT_GT(file_.size(), 1000u);
    mem_ = MemoryFile{&file_, 0};
    ASSERT_EQ(0, ov_open_callbacks(&mem_, &vf_, nullptr, 0, kMemoryCallbacks));
    open_ = true;
  }
  void TearDown() override {
    if (open_) ov_clear(&vf_);
  }

  std::vector<uint8_t> file_;
  MemoryFile mem_{};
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
  MemoryFile mem{&junk, 0};
  OggVorbis_File vf;
  EXPECT_LT(ov_open_callbacks(&mem, &vf, nullptr, 0, kMemoryCallbacks), 0);
}

}  // namespace
