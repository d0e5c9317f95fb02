/*
 * Turns float samples into an Ogg Vorbis file held in a byte vector, decodes such bytes to 16-bit
 * PCM through vorbisfile, and alters encoded files in place. Encoding passes samples through
 * libvorbis analysis into packets, and libogg gathers those into pages that are appended to the
 * output. Decoding goes through callbacks that move a position over bytes the caller keeps alive.
 * The patch functions find their field by a header tag or the page list, overwrite it without
 * changing the file's size, and then recompute the page checksums.
 */
#include "tests/audio/vorbis_memory.h"

#include <vorbis/vorbisenc.h>

#include <stdio.h>
#include <string.h>

#include <string>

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
    // A fixed serial number keeps the stream's pages from differing between runs.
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
        // 2500 frames go in as 1024, 1024 and 452; the next turn gets 0, which takes the
        // end-of-stream branch below.
        const size_t chunk = done < frames ? (frames - done < 1024 ? frames - done : 1024) : 0;
        if (chunk > 0) {
            float** buffer = vorbis_analysis_buffer(&vd, (int)chunk);
            for (size_t i = 0; i < chunk; ++i) {
                // libvorbis wants one array per channel: in stereo, frame 2 of the right channel
                // is samples[5].
                for (uint16_t c = 0; c < channels; ++c) buffer[c][i] = samples[(done + i) * channels + c];
            }
            vorbis_analysis_wrote(&vd, (int)chunk);
            done += chunk;
        } else {
            vorbis_analysis_wrote(&vd, 0);  // end of stream
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            // No packet is taken here, since the bitrate manager receives the block and hands
            // packets out through the flush call below.
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet)) {
                ogg_stream_packetin(&os, &packet);
                while (ogg_stream_pageout(&os, &page) != 0) {
                    append(page);
                    // The end mark on the last packet makes libogg release a part-filled page;
                    // seeing that page is what ends the outer loop.
                    if (ogg_page_eos(&page)) eos = true;
                }
            }
        }
    }
    // Set-up is undone in reverse, as the block refers to the DSP state and that state refers to
    // vi.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return true;
}

namespace {

// Follows fread: near the end it copies what is left and returns the count of whole items. The
// subtraction relies on position not exceeding the data size, which MemSeek upholds.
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
    // The end itself is a valid target, since vorbisfile seeks there to learn the length. A
    // refused seek leaves the position as it was.
    if (target < 0 || target > (ogg_int64_t)m->data->size()) return -1;
    m->position = (size_t)target;
    return 0;
}

long MemTell(void* source) { return (long)static_cast<MemorySource*>(source)->position; }

}  // namespace

// With no close callback, ov_clear leaves the bytes to their owner.
const ov_callbacks kMemoryCallbacks = {MemRead, MemSeek, nullptr, MemTell};

Bytes ReadPcm16(OggVorbis_File* vf) {
    Bytes pcm;
    char buffer[4096];
    int section = 0;
    for (;;) {
        long got = ov_read(vf, buffer, sizeof buffer, 0, 2, 1, &section);
        // A hole is a gap in the data, after which decoding can go on; 0 is the end, and other
        // negative results also stop the loop, keeping what was decoded so far.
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

namespace {

// Where a page starts and how long its header and body are.
struct PageSpan {
    size_t start;
    // Counts the 27 fixed bytes and the segment table.
    size_t headerBytes;
    size_t bodyBytes;
};

// Walks from the first byte and stops at the first page that lacks its mark or is cut short, so
// the list holds complete pages. Byte 26 counts the table's entries, and their sum is the body
// size: entries 255 and 45 give a 29-byte header and a 300-byte body.
std::vector<PageSpan> Pages(const Bytes& ogg) {
    std::vector<PageSpan> pages;
    size_t at = 0;
    while (at + 27 <= ogg.size() && memcmp(&ogg[at], "OggS", 4) == 0) {
        const size_t segments = ogg[at + 26];
        if (at + 27 + segments > ogg.size()) break;
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i) body += ogg[at + 27 + i];
        if (at + 27 + segments + body > ogg.size()) break;
        pages.push_back(PageSpan{at, 27 + segments, body});
        at += 27 + segments + body;
    }
    return pages;
}

void FixChecksums(Bytes* ogg) {
    for (const PageSpan& span : Pages(*ogg)) {
        ogg_page page;
        page.header = ogg->data() + span.start;
        page.header_len = (long)span.headerBytes;
        page.body = ogg->data() + span.start + span.headerBytes;
        page.body_len = (long)span.bodyBytes;
        // The page points into the vector, so the new checksum lands directly in the file.
        ogg_page_checksum_set(&page);
    }
}

// Offset of a header packet ("\x01vorbis", "\x05vorbis"), or npos.
size_t FindHeader(const Bytes& ogg, uint8_t type) {
    const uint8_t tag[7] = {type, 'v', 'o', 'r', 'b', 'i', 's'};
    for (size_t i = 0; i + sizeof tag <= ogg.size(); ++i) {
        if (memcmp(&ogg[i], tag, sizeof tag) == 0) return i;
    }
    return std::string::npos;
}

// Bits of a packet, least significant first, as Vorbis packs them.
uint32_t ReadBits(const uint8_t* packet, size_t bit, int count) {
    uint32_t value = 0;
    for (int i = 0; i < count; ++i, ++bit) value |= (uint32_t)(packet[bit / 8] >> (bit % 8) & 1) << i;
    return value;
}

// Neighbouring bits in the first and last byte keep their values.
void ClearBits(uint8_t* packet, size_t bit, size_t count) {
    for (size_t i = 0; i < count; ++i, ++bit) packet[bit / 8] &= (uint8_t) ~(1u << (bit % 8));
}

}  // namespace

bool PatchVorbisInfo(Bytes* ogg, uint8_t channels, uint32_t rate) {
    const size_t at = FindHeader(*ogg, 1);
    if (at == std::string::npos || at + 16 > ogg->size()) return false;
    // type and "vorbis" (7), version (4), channels (1), rate (4).
    (*ogg)[at + 11] = channels;
    // The rate is stored low byte first: 44100 (0xAC44) becomes 44 AC 00 00.
    for (int i = 0; i < 4; ++i) (*ogg)[at + 12 + i] = (uint8_t)(rate >> (8 * i));
    FixChecksums(ogg);
    return true;
}

bool PatchLastGranule(Bytes* ogg, int64_t granule) {
    const std::vector<PageSpan> pages = Pages(*ogg);
    // The three Vorbis headers take at least two pages, so a file with fewer than three has no
    // audio page.
    if (pages.size() < 3) return false;
    // The granule follows the 4-byte mark, the version and the flags, at offset 6. The unsigned
    // cast makes -1 eight FF bytes.
    for (int i = 0; i < 8; ++i) (*ogg)[pages.back().start + 6 + i] = (uint8_t)((uint64_t)granule >> (8 * i));
    FixChecksums(ogg);
    return true;
}

bool OverfillFirstCodebook(Bytes* ogg) {
    const size_t at = FindHeader(*ogg, 5);
    if (at == std::string::npos || at + 64 > ogg->size()) return false;
    uint8_t* setup = ogg->data() + at;
    // After type and "vorbis" (7 bytes) and the codebook count (8 bits):
    // sync (24 bits), dimensions (16), entries (24), ordered flag (1) and,
    // for an unordered book, the sparse flag (1) and a 5-bit length - 1 per
    // entry. Only that plain layout is rewritten in place.
    const size_t book = 8 * 8;
    if (ReadBits(setup, book, 24) != 0x564342) return false;
    const uint32_t entries = ReadBits(setup, book + 40, 24);
    const bool ordered = ReadBits(setup, book + 64, 1) != 0;
    const bool sparse = ReadBits(setup, book + 65, 1) != 0;
    // Two codewords of length 1 already fill a tree, so at least three are needed to overfill it.
    // The size test covers the last length field: 100 entries end at bit 630, which needs 79 bytes
    // from the header's start.
    if (ordered || sparse || entries < 3 || at + (book + 66 + 5 * entries) / 8 + 1 > ogg->size()) return false;
    // Lengths are stored less one, so five zero bits mean length 1.
    ClearBits(setup, book + 66, 5 * (size_t)entries);
    FixChecksums(ogg);
    return true;
}

}  // namespace audiotest
