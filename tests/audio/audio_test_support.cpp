#include "tests/audio/audio_test_support.h"

#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <fstream>

namespace audiotest {

namespace {

void Put16(Bytes* out, uint32_t v) {
    out->push_back((uint8_t)v);
    out->push_back((uint8_t)(v >> 8));
}

void Put32(Bytes* out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

void PutTag(Bytes* out, const char* tag) { out->insert(out->end(), tag, tag + 4); }

const double kPi = 3.14159265358979323846;

}  // namespace

Bytes MakeWave(const WaveFormat& format, const Bytes& data) {
    Bytes body;
    PutTag(&body, "WAVE");
    PutTag(&body, "fmt ");
    Put32(&body, format.fmtSize);
    const uint16_t blockAlign = (uint16_t)(format.channels * format.bits / 8);
    Put16(&body, format.formatTag);
    Put16(&body, format.channels);
    Put32(&body, format.rate);
    Put32(&body, format.rate * blockAlign);
    Put16(&body, blockAlign);
    Put16(&body, format.bits);
    for (uint32_t i = 16; i < format.fmtSize; ++i) body.push_back(0);
    if (format.listChunk) {
        PutTag(&body, "LIST");
        Put32(&body, 9);
        const char info[] = "INFOabcde";
        body.insert(body.end(), info, info + 9);
        body.push_back(0);  // pad to an even size
    }
    PutTag(&body, "data");
    Put32(&body, format.overrideDataSize ? format.dataSize : (uint32_t)data.size());
    body.insert(body.end(), data.begin(), data.end());
    if (data.size() & 1) body.push_back(0);
    Bytes file;
    PutTag(&file, "RIFF");
    Put32(&file, (uint32_t)body.size());
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

Bytes PatternBytes(size_t count, uint32_t seed) {
    Bytes out(count);
    uint32_t x = seed * 2654435761u + 12345u;
    for (size_t i = 0; i < count; ++i) {
        x = x * 1664525u + 1013904223u;
        out[i] = (uint8_t)(x >> 24);
    }
    return out;
}

Bytes SinePcm16(uint16_t channels, uint32_t rate, double seconds, double hz, double amplitude) {
    const size_t frames = (size_t)(rate * seconds);
    Bytes out;
    out.reserve(frames * channels * 2);
    for (size_t i = 0; i < frames; ++i) {
        const int16_t v = (int16_t)lrint(32767.0 * amplitude * sin(2 * kPi * hz * (double)i / rate));
        for (uint16_t c = 0; c < channels; ++c) Put16(&out, (uint16_t)v);
    }
    return out;
}

std::vector<float> SineFloat(uint16_t channels, uint32_t rate, double seconds, double hz, double amplitude) {
    const size_t frames = (size_t)(rate * seconds);
    std::vector<float> out(frames * channels);
    for (size_t i = 0; i < frames; ++i) {
        for (uint16_t c = 0; c < channels; ++c) {
            // Each channel its own pitch, so that swapped channels show.
            out[i * channels + c] = (float)(amplitude * sin(2 * kPi * hz * (c + 1) * (double)i / rate));
        }
    }
    return out;
}

bool EncodeVorbis(uint16_t channels, uint32_t rate, const std::vector<float>& samples, Bytes* out) {
    out->clear();
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, (long)rate, 0.5f) != 0) {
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
    ogg_stream_init(&os, 4321);
    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    ogg_page page;
    auto append = [out](const ogg_page& p) {
        out->insert(out->end(), p.header, p.header + p.header_len);
        out->insert(out->end(), p.body, p.body + p.body_len);
    };
    while (ogg_stream_flush(&os, &page) != 0) append(page);
    const size_t frames = samples.size() / channels;
    size_t done = 0;
    bool eos = false;
    while (!eos) {
        const size_t chunk = done < frames ? (frames - done < 1024 ? frames - done : 1024) : 0;
        if (chunk > 0) {
            float** buffer = vorbis_analysis_buffer(&vd, (int)chunk);
            for (size_t i = 0; i < chunk; ++i) {
                for (uint16_t c = 0; c < channels; ++c) buffer[c][i] = samples[(done + i) * channels + c];
            }
            vorbis_analysis_wrote(&vd, (int)chunk);
            done += chunk;
        } else {
            vorbis_analysis_wrote(&vd, 0);
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet)) {
                ogg_stream_packetin(&os, &packet);
                while (ogg_stream_pageout(&os, &page) != 0) {
                    append(page);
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

namespace {

struct MemorySource {
    const Bytes* data;
    size_t position;
};

size_t MemRead(void* ptr, size_t size, size_t count, void* source) {
    MemorySource* m = static_cast<MemorySource*>(source);
    size_t want = size * count;
    size_t left = m->data->size() - m->position;
    size_t n = want < left ? want : left;
    memcpy(ptr, m->data->data() + m->position, n);
    m->position += n;
    return size ? n / size : 0;
}

int MemSeek(void* source, ogg_int64_t offset, int whence) {
    MemorySource* m = static_cast<MemorySource*>(source);
    ogg_int64_t base = whence == SEEK_CUR ? (ogg_int64_t)m->position
                       : whence == SEEK_END ? (ogg_int64_t)m->data->size()
                                            : 0;
    ogg_int64_t target = base + offset;
    if (target < 0 || target > (ogg_int64_t)m->data->size()) return -1;
    m->position = (size_t)target;
    return 0;
}

long MemTell(void* source) { return (long)static_cast<MemorySource*>(source)->position; }

}  // namespace

Bytes ReferenceVorbisPcm(const Bytes& ogg) {
    Bytes pcm;
    MemorySource source{&ogg, 0};
    OggVorbis_File vf;
    const ov_callbacks callbacks = {MemRead, MemSeek, nullptr, MemTell};
    if (ov_open_callbacks(&source, &vf, nullptr, 0, callbacks) != 0) return pcm;
    char buffer[4096];
    int section = 0;
    for (;;) {
        long got = ov_read(&vf, buffer, sizeof buffer, 0, 2, 1, &section);
        if (got == OV_HOLE) continue;
        if (got <= 0) break;
        pcm.insert(pcm.end(), buffer, buffer + got);
    }
    ov_clear(&vf);
    return pcm;
}

void WriteFileBytes(const std::string& path, const Bytes& bytes) {
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    if (!bytes.empty()) fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

Bytes ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void RemoveFile(const std::string& path) { remove(path.c_str()); }

std::vector<std::string> DebugLogLines() {
    std::vector<std::string> lines;
    std::ifstream in("debug.txt", std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

void ClearDebugLog() { remove("debug.txt"); }

double CrossingFrequency(const int16_t* samples, size_t frames, size_t stride, uint32_t rate) {
    if (frames < 2) return 0;
    // A crossing counts only when the signal goes from clearly below to
    // clearly above zero (or back), so that coding noise near zero does not.
    const int threshold = 1000;
    int crossings = 0;
    int side = 0;
    for (size_t i = 0; i < frames; ++i) {
        const int s = samples[i * stride];
        const int now = s > threshold ? 1 : s < -threshold ? -1 : 0;
        if (now == 0) continue;
        if (side != 0 && now != side) ++crossings;
        side = now;
    }
    return crossings / (2.0 * (double)frames / rate);
}

double Rms(const int16_t* samples, size_t frames, size_t stride) {
    if (frames == 0) return 0;
    double sum = 0;
    for (size_t i = 0; i < frames; ++i) {
        double s = samples[i * stride] / 32768.0;
        sum += s * s;
    }
    return sqrt(sum / (double)frames);
}

}  // namespace audiotest
