#include "tests/audio/vorbis_memory.h"

#include <vorbis/vorbisenc.h>

#include <stdio.h>
#include <string.h>

namespace audiotest {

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
            vorbis_analysis_wrote(&vd, 0);  // end of stream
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

const ov_callbacks kMemoryCallbacks = {MemRead, MemSeek, nullptr, MemTell};

Bytes ReadPcm16(OggVorbis_File* vf) {
    Bytes pcm;
    char buffer[4096];
    int section = 0;
    for (;;) {
        long got = ov_read(vf, buffer, sizeof buffer, 0, 2, 1, &section);
        if (got == OV_HOLE) continue;
        if (got <= 0) break;
        pcm.insert(pcm.end(), buffer, buffer + got);
    }
    return pcm;
}

Bytes ReferenceVorbisPcm(const Bytes& ogg) {
    MemorySource source{&ogg, 0};
    OggVorbis_File vf;
    if (ov_open_callbacks(&source, &vf, nullptr, 0, kMemoryCallbacks) != 0) return Bytes();
    Bytes pcm = ReadPcm16(&vf);
    ov_clear(&vf);
    return pcm;
}

}  // namespace audiotest
