/*
 * Builds sound data in memory and measures decoded samples. MakeWave appends little-endian fields
 * through the Put helpers and finishes the body before the RIFF header, which needs its size. The
 * pattern and sine generators depend on their arguments alone, so a test can make the same data
 * again. The measuring functions read one channel of interleaved samples: pass its first sample
 * and the channel count as stride.
 */
#include "tests/audio/audio_test_support.h"

#include <math.h>
#include <stdarg.h>
#include <stdio.h>

#include <fstream>

namespace audiotest {

namespace {

// Bits above the low 16 are dropped; 0x1234 is stored as 34 12.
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
    // Two channels of 16 bits give 4 bytes a frame, and at 22050 Hz 88200 bytes a second.
    const uint16_t blockAlign =
        format.overrideDerived ? format.blockAlign : (uint16_t)(format.channels * format.bits / 8);
    const uint32_t bytesPerSec = format.overrideDerived ? format.avgBytesPerSec : format.rate * blockAlign;
    Put16(&body, format.formatTag);
    Put16(&body, format.channels);
    Put32(&body, format.rate);
    Put32(&body, bytesPerSec);
    Put16(&body, blockAlign);
    Put16(&body, format.bits);
    // The fields above fill 16 bytes; a larger fmtSize is made up with zeros, so 18 ends in a zero
    // extra-size field.
    for (uint32_t i = 16; i < format.fmtSize; ++i) body.push_back(0);
    if (format.listChunk) {
        PutTag(&body, "LIST");
        // The declared size leaves out the pad byte, so a reader must round 9 up to 10 to find the
        // data chunk.
        Put32(&body, 9);
        const char info[] = "INFOabcde";
        body.insert(body.end(), info, info + 9);
        body.push_back(0);  // pad to an even size
    }
    PutTag(&body, "data");
    // An overridden size changes the header alone; the bytes and padding below follow the real
    // data.
    Put32(&body, format.overrideDataSize ? format.dataSize : (uint32_t)data.size());
    body.insert(body.end(), data.begin(), data.end());
    if (data.size() & 1) body.push_back(0);
    Bytes file;
    PutTag(&file, "RIFF");
    Put32(&file, (uint32_t)body.size());
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

std::string Printed(const char* format, ...) {
    char line[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    return line;
}

Bytes PatternBytes(size_t count, uint32_t seed) {
    Bytes out(count);
    uint32_t x = seed * 2654435761u + 12345u;
    for (size_t i = 0; i < count; ++i) {
        x = x * 1664525u + 1013904223u;
        // The top byte is taken because the low byte of such a generator repeats after at most 256
        // steps.
        out[i] = (uint8_t)(x >> 24);
    }
    return out;
}

Bytes SinePcm16(uint16_t channels, uint32_t rate, double seconds, double hz, double amplitude) {
    const size_t frames = (size_t)(rate * seconds);
    Bytes out;
    out.reserve(frames * channels * 2);
    for (size_t i = 0; i < frames; ++i) {
        // An amplitude above 1 would not fit 16 bits. Unlike SineFloat, the channels all get the
        // same sample.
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

void WriteFileBytes(const std::string& path, const Bytes& bytes) {
    FILE* f = fopen(path.c_str(), "wb");
    // A failure here returns from this helper only; the calling test runs on.
    ASSERT_NE(f, nullptr) << path;
    if (!bytes.empty()) fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

Bytes ReadFileBytes(const std::string& path) {
    // A file that cannot be opened reads as empty, without a test failure.
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void RemoveFile(const std::string& path) { remove(path.c_str()); }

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
        // Samples in the dead band keep the last side, so 2000, 300, -2000 counts as one crossing.
        if (now == 0) continue;
        if (side != 0 && now != side) ++crossings;
        side = now;
    }
    // A cycle crosses zero twice: 880 crossings in one second give 440 Hz.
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
