/* Writes the compressed seed files Python cannot make by itself: small
 * baseline and progressive JPEG pictures (grey and colour) and short Ogg
 * Vorbis sounds (mono and stereo).
 *   make_media OUTDIR
 * Built and run by fuzz/make_seeds.py. */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <jpeglib.h>
#include <vorbis/vorbisenc.h>

/* Writes one picture row by row through libjpeg and returns 1 when the file cannot be opened or
   closed. Errors inside libjpeg never come back here, because the standard error manager ends the
   process on a fatal one. */
static int write_jpeg(const char* path, int width, int height, int components, int progressive, int quality) {
    FILE* out = fopen(path, "wb");
    if (!out) return 1;
    struct jpeg_compress_struct c;
    struct jpeg_error_mgr err;
    /* The error manager has to be in place before jpeg_create_compress, which already reports
       through it. */
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, out);
    c.image_width = width;
    c.image_height = height;
    c.input_components = components;
    c.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    /* The defaults are derived from in_color_space, so they follow it; quality and progression
       then adjust what the defaults set up. */
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    if (progressive) jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    /* Holds one row of at most 64 colour pixels; a wider picture needs a larger buffer. The widest
       one written, 17 pixels of 3 components, uses 51 bytes. */
    unsigned char row[64 * 3];
    while (c.next_scanline < c.image_height) {
        /* The pattern wraps at 256: sample 50 of row 4 is 350 + 52 = 402, stored as 146.
           jpeg_write_scanlines advances next_scanline, which ends the loop. */
        for (int x = 0; x < width * components; ++x) row[x] = (unsigned char)(x * 7 + c.next_scanline * 13);
        JSAMPROW rows[1] = {row};
        jpeg_write_scanlines(&c, rows, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    return fclose(out) != 0;
}

/* Returns 1 on a short write, else 0. The body must directly follow its header in the file. */
static int write_page(FILE* out, ogg_page* page) {
    return fwrite(page->header, 1, page->header_len, out) != (size_t)page->header_len ||
           fwrite(page->body, 1, page->body_len, out) != (size_t)page->body_len;
}

static int write_ogg(const char* path, int channels, long rate, int frames) {
    FILE* out = fopen(path, "wb");
    if (!out) return 1;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, rate, 0.1f) != 0) return 1;
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 1234);
    ogg_packet header, comment, code;
    vorbis_analysis_headerout(&vd, &vc, &header, &comment, &code);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comment);
    ogg_stream_packetin(&os, &code);
    ogg_page page;
    /* Flushing here ends the header pages, so that the sound starts on a fresh page as Ogg Vorbis
       requires. */
    int failed = 0;
    while (ogg_stream_flush(&os, &page)) failed |= write_page(out, &page);
    float** buffer = vorbis_analysis_buffer(&vd, frames);
    for (int i = 0; i < frames; ++i)
        for (int ch = 0; ch < channels; ++ch) buffer[ch][i] = 0.5f * (float)sin(i * 0.05 * (ch + 1));
    vorbis_analysis_wrote(&vd, frames);
    /* A count of zero marks the end of the sound; without it the last blocks are not released and
       no page carries the end flag that stops the loop below. */
    vorbis_analysis_wrote(&vd, 0);
    int eos = 0;
    while (!eos && vorbis_analysis_blockout(&vd, &vb) == 1) {
        vorbis_analysis(&vb, NULL);
        vorbis_bitrate_addblock(&vb);
        ogg_packet packet;
        while (vorbis_bitrate_flushpacket(&vd, &packet)) {
            ogg_stream_packetin(&os, &packet);
            while (!eos && ogg_stream_pageout(&os, &page)) {
                failed |= write_page(out, &page);
                if (ogg_page_eos(&page)) eos = 1;
            }
        }
    }
    while (ogg_stream_flush(&os, &page)) failed |= write_page(out, &page);
    /* The block and the encoder state refer to the structures set up before them, so the clean-up
       runs in reverse, with vi last. */
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return (fclose(out) != 0) | failed;
}

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: make_media OUTDIR\n");
        return 2;
    }
    char path[4096];
    int failed = 0;
/* Yields the shared path buffer, so a result holds only until the next OUT; use it once per
   statement. */
#define OUT(name) (snprintf(path, sizeof path, "%s/%s", argv[1], name), path)
    failed |= write_jpeg(OUT("jpeg_gray.jpg"), 9, 7, 1, 0, 75);
    failed |= write_jpeg(OUT("jpeg_rgb.jpg"), 17, 5, 3, 0, 90);
    failed |= write_jpeg(OUT("jpeg_progressive.jpg"), 16, 16, 3, 1, 50);
    failed |= write_ogg(OUT("ogg_mono.ogg"), 1, 8000, 800);
    failed |= write_ogg(OUT("ogg_stereo.ogg"), 2, 11025, 2000);
    if (failed) fprintf(stderr, "make_media: could not write every seed\n");
    return failed;
}
