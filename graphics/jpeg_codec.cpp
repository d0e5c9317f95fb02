// libjpeg reports fatal errors through the error manager's error_exit, which
// here makes a long jump back into the function that called setjmp. Those
// functions hold only plain data; what must be freed after a failure lives in
// a state record owned by their caller.
#include "graphics/jpeg_codec.h"

#include <setjmp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include "graphics/codec_limits.h"
#include "graphics/pixel_format.h"
#include "plugin/CFile.h"
#include "plugin/CImage.h"

namespace {

const int kBlockSize = 4096;

// Work caps for hostile files. A complete Huffman-coded image spends at least
// one bit on every 8 x 8 block of its largest component (sequential files
// two), so it never holds more than 512 pixels per byte; twice that still
// loads files cut to half their size. Data that ends early is finished with
// filler, so without the cap a few bytes declaring tens of millions of
// pixels would make the decoder produce them all. Arithmetic-coded images
// of flat colour can be denser; above the cap they are refused, like every
// arithmetic-coded file in libjpeg 6b.
const uint64_t kMaxPixelsPerByte = 1024;
// Each progressive scan makes the decoder visit every block of its
// components again while costing the file only a dozen bytes. Encoders
// write about ten; a scan per coefficient of each of three components is
// 193.
const int kMaxScans = 256;

struct JpegErrorManager {
    jpeg_error_mgr pub;
    jmp_buf jump;
};

struct JpegSource {
    jpeg_source_mgr pub;
    CFile* stream;
    bool startOfFile;
    JOCTET buffer[kBlockSize];
};

struct JpegDestination {
    jpeg_destination_mgr pub;
    CFile* stream;
    JOCTET buffer[kBlockSize];
};

struct JpegReadState {
    CImage* image;
    CFile* stream;
    uint64_t dataBytes;  // from the JPEG's start to the end of the stream
    JpegErrorManager error;
    jpeg_progress_mgr progress;
    jpeg_decompress_struct cinfo;
    JpegSource source;
    JSAMPLE* line;  // freed by ReadJpeg
    bool created;   // the image holds pixels made by this load
};

struct JpegWriteState {
    CImage* image;
    JpegErrorManager error;
    jpeg_compress_struct cinfo;
    JpegDestination destination;
    JSAMPLE* line;  // freed by WriteJpeg
};

void OnJpegError(j_common_ptr cinfo) {
    JpegErrorManager* error = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    longjmp(error->jump, 1);
}

// Warnings (such as data that ends early) are not reported anywhere.
void IgnoreJpegMessage(j_common_ptr) {}

void SetUpErrors(JpegErrorManager* error) {
    jpeg_std_error(&error->pub);
    error->pub.error_exit = OnJpegError;
    error->pub.output_message = IgnoreJpegMessage;
}

// Called by libjpeg between rows and scans while it reads the data.
void LimitScans(j_common_ptr cinfo) {
    j_decompress_ptr decompress = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (decompress->input_scan_number > kMaxScans) ERREXIT(cinfo, JERR_NOTIMPL);
}

// True when the file is large enough to describe that many pixels.
bool PlausibleForSize(JDIMENSION width, JDIMENSION height, uint64_t dataBytes) {
    return uint64_t(width) * height <= dataBytes * kMaxPixelsPerByte;
}

// ---- source manager on a CFile ------------------------------------------------

void InitSource(j_decompress_ptr cinfo) {
    reinterpret_cast<JpegSource*>(cinfo->src)->startOfFile = true;
}

boolean FillInputBuffer(j_decompress_ptr cinfo) {
    JpegSource* source = reinterpret_cast<JpegSource*>(cinfo->src);
    int got = source->stream->Read(source->buffer, kBlockSize);
    if (got <= 0) {
        if (source->startOfFile) ERREXIT(cinfo, JERR_INPUT_EMPTY);
        // The data ended early: finish the image as if it were complete.
        WARNMS(cinfo, JWRN_JPEG_EOF);
        source->buffer[0] = 0xFF;
        source->buffer[1] = JPEG_EOI;
        got = 2;
    }
    source->pub.next_input_byte = source->buffer;
    source->pub.bytes_in_buffer = size_t(got);
    source->startOfFile = false;
    return TRUE;
}

void SkipInputData(j_decompress_ptr cinfo, long count) {
    jpeg_source_mgr* source = cinfo->src;
    if (count <= 0) return;
    while (size_t(count) > source->bytes_in_buffer) {
        count -= long(source->bytes_in_buffer);
        FillInputBuffer(cinfo);
    }
    source->next_input_byte += count;
    source->bytes_in_buffer -= size_t(count);
}

void TermSource(j_decompress_ptr) {}

// ---- destination manager on a CFile -------------------------------------------

void InitDestination(j_compress_ptr cinfo) {
    JpegDestination* destination = reinterpret_cast<JpegDestination*>(cinfo->dest);
    destination->pub.next_output_byte = destination->buffer;
    destination->pub.free_in_buffer = kBlockSize;
}

boolean EmptyOutputBuffer(j_compress_ptr cinfo) {
    JpegDestination* destination = reinterpret_cast<JpegDestination*>(cinfo->dest);
    if (destination->stream->Write(destination->buffer, kBlockSize) != kBlockSize) ERREXIT(cinfo, JERR_FILE_WRITE);
    destination->pub.next_output_byte = destination->buffer;
    destination->pub.free_in_buffer = kBlockSize;
    return TRUE;
}

void TermDestination(j_compress_ptr cinfo) {
    JpegDestination* destination = reinterpret_cast<JpegDestination*>(cinfo->dest);
    const int remaining = kBlockSize - int(destination->pub.free_in_buffer);
    if (remaining > 0 && destination->stream->Write(destination->buffer, OrvDword(remaining)) != remaining) {
        ERREXIT(cinfo, JERR_FILE_WRITE);
    }
}

// ---- reading ----------------------------------------------------------------

int DecodeJpeg(JpegReadState* state) {
    j_decompress_ptr cinfo = &state->cinfo;
    cinfo->err = &state->error.pub;
    SetUpErrors(&state->error);
    if (setjmp(state->error.jump)) {
        jpeg_destroy_decompress(cinfo);
        return 2;
    }
    jpeg_create_decompress(cinfo);

    state->source.stream = state->stream;
    state->source.pub.init_source = InitSource;
    state->source.pub.fill_input_buffer = FillInputBuffer;
    state->source.pub.skip_input_data = SkipInputData;
    state->source.pub.resync_to_restart = jpeg_resync_to_restart;
    state->source.pub.term_source = TermSource;
    state->source.pub.bytes_in_buffer = 0;
    state->source.pub.next_input_byte = nullptr;
    cinfo->src = &state->source.pub;
    state->progress.progress_monitor = LimitScans;
    cinfo->progress = &state->progress;

    if (jpeg_read_header(cinfo, TRUE) != JPEG_HEADER_OK || cinfo->num_components != 3 ||
        !ImageSizeAcceptable(cinfo->image_width, cinfo->image_height, BGR24) ||
        !PlausibleForSize(cinfo->image_width, cinfo->image_height, state->dataBytes)) {
        jpeg_destroy_decompress(cinfo);
        return 2;
    }
    cinfo->out_color_space = JCS_RGB;

    const int width = int(cinfo->image_width);
    const int height = int(cinfo->image_height);
    if (state->image->Create(width, height, BGR24) != 0 || state->image->GetBits() == nullptr) {
        jpeg_destroy_decompress(cinfo);
        return 2;
    }
    state->created = true;
    jpeg_start_decompress(cinfo);
    if (cinfo->output_components != 3 || int(cinfo->output_width) != width || int(cinfo->output_height) != height) {
        jpeg_destroy_decompress(cinfo);
        return 2;
    }

    state->line = static_cast<JSAMPLE*>(malloc(size_t(width) * 3));
    if (state->line == nullptr) {
        jpeg_destroy_decompress(cinfo);
        return 2;
    }
    uint8_t* bits = state->image->GetBits();
    const size_t pitch = size_t(state->image->GetPitch());
    while (cinfo->output_scanline < cinfo->output_height) {
        uint8_t* row = bits + cinfo->output_scanline * pitch;
        JSAMPROW lines[1] = {state->line};
        if (jpeg_read_scanlines(cinfo, lines, 1) != 1) break;
        const JSAMPLE* in = state->line;
        for (int x = 0; x < width; ++x, in += 3, row += 3) {
            row[0] = in[2];
            row[1] = in[1];
            row[2] = in[0];
        }
    }
    jpeg_finish_decompress(cinfo);
    jpeg_destroy_decompress(cinfo);
    return 0;
}

// ---- writing ----------------------------------------------------------------

int EncodeJpeg(JpegWriteState* state, CFile* stream) {
    j_compress_ptr cinfo = &state->cinfo;
    cinfo->err = &state->error.pub;
    SetUpErrors(&state->error);
    if (setjmp(state->error.jump)) {
        jpeg_destroy_compress(cinfo);
        return 2;
    }
    jpeg_create_compress(cinfo);

    state->destination.stream = stream;
    state->destination.pub.init_destination = InitDestination;
    state->destination.pub.empty_output_buffer = EmptyOutputBuffer;
    state->destination.pub.term_destination = TermDestination;
    cinfo->dest = &state->destination.pub;

    CImage* image = state->image;
    const int width = image->GetWidth();
    const int height = image->GetHeight();
    const int step = image->GetBytesPerPixel();
    cinfo->image_width = JDIMENSION(width);
    cinfo->image_height = JDIMENSION(height);
    cinfo->input_components = 3;
    cinfo->in_color_space = JCS_RGB;
    jpeg_set_defaults(cinfo);
    jpeg_set_quality(cinfo, 100, TRUE);
    jpeg_start_compress(cinfo, TRUE);

    state->line = static_cast<JSAMPLE*>(malloc(size_t(width) * 3));
    if (state->line == nullptr) ERREXIT(cinfo, JERR_OUT_OF_MEMORY);
    const uint8_t* bits = image->GetBits();
    const size_t pitch = size_t(image->GetPitch());
    while (cinfo->next_scanline < cinfo->image_height) {
        const uint8_t* in = bits + cinfo->next_scanline * pitch;
        JSAMPLE* out = state->line;
        for (int x = 0; x < width; ++x, in += step, out += 3) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
        }
        JSAMPROW lines[1] = {state->line};
        jpeg_write_scanlines(cinfo, lines, 1);
    }
    jpeg_finish_compress(cinfo);
    jpeg_destroy_compress(cinfo);
    return 0;
}

}  // namespace

int ReadJpeg(CImage* image, CFile* stream) {
    const OrvDword start = stream->GetPosition();
    uint8_t marker[2];
    if (stream->Read(marker, 2) != 2 || marker[0] != 0xFF || marker[1] != 0xD8) return 1;
    stream->Seek(int32_t(start), ORV_FILE_BEGIN);

    JpegReadState* state = static_cast<JpegReadState*>(calloc(1, sizeof(JpegReadState)));
    if (state == nullptr) return 2;
    state->image = image;
    state->stream = stream;
    const OrvDword size = stream->GetSize();
    state->dataBytes = size > start ? size - start : 0;
    const int result = DecodeJpeg(state);
    free(state->line);
    if (result != 0 && state->created) image->Release();
    free(state);
    return result;
}

int WriteJpeg(CImage* image, CFile* stream) {
    const int step = image->GetBytesPerPixel();
    if (step != 3 && step != 4) return 1;
    if (image->GetBits() == nullptr) return 2;

    JpegWriteState* state = static_cast<JpegWriteState*>(calloc(1, sizeof(JpegWriteState)));
    if (state == nullptr) return 2;
    state->image = image;
    const int result = EncodeJpeg(state, stream);
    free(state->line);
    free(state);
    return result;
}
