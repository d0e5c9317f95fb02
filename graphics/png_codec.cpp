// libpng reports errors by a long jump back into the function that called
// setjmp. The functions that call setjmp here hold only plain data; anything
// that must be freed after a failure lives in a state record owned by their
// caller, which cleans up once the libpng work has returned either way.
#include "graphics/png_codec.h"

#include <limits.h>
#include <png.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "graphics/codec_limits.h"
#include "graphics/codec_log.h"
#include "graphics/graphics_messages.h"
#include "graphics/pixel_format.h"
#include "plugin/CFile.h"
#include "plugin/CImage.h"

namespace {

// Kept apart from 1, which DecodePng returns for an image whose format or size it refuses before
// touching the target.
const int kLoadAbandoned = 2;

// Lives in ReadPng's frame and is reached by pointer, so values stored after setjmp are still
// valid when a long jump ends DecodePng.
struct PngReadState {
    CFile* stream;
    CImage* image;
    png_bytep* rows;  // freed by ReadPng
    bool created;     // the image holds pixels made by this load
};

struct PngWriteState {
    CFile* stream;
    int width;
    int height;
    int colorType;
    png_bytep* rows;  // owned by WritePng
};

// ---- reading ----------------------------------------------------------------

void OnPngReadError(png_structp png, png_const_charp) {
    // The error pointer is the fixed text given to png_create_read_struct; libpng's own message,
    // the unnamed parameter, is dropped.
    const char* text = static_cast<const char*>(png_get_error_ptr(png));
    // Null until png_set_read_fn has run, so an error raised before that is logged with an empty
    // name.
    const PngReadState* state = static_cast<const PngReadState*>(png_get_io_ptr(png));
    const char* name = state != nullptr && state->stream->GetName() != nullptr ? state->stream->GetName() : "";
    LogCodecMessagef(graphics_messages::kPngReadErrorFormat, name, text != nullptr ? text : "");
    // libpng requires an error handler not to return; the jump lands in DecodePng's setjmp branch.
    png_longjmp(png, 1);
}

void OnPngReadWarning(png_structp, png_const_charp) { LogCodecMessage(graphics_messages::kPngWarning); }

void ReadPngData(png_structp png, png_bytep data, size_t length) {
    PngReadState* state = static_cast<PngReadState*>(png_get_io_ptr(png));
    // Read reports its count as an int, so a length beyond INT_MAX could not be checked and is
    // treated as a failed read.
    const int got = length > size_t(INT_MAX) ? -1 : state->stream->Read(data, OrvDword(length));
    if (got < 0 || size_t(got) != length) png_error(png, "short read");
}

// Grey with alpha maps to a four-byte format because DecodePng has libpng expand the grey to three
// colour bytes. None makes the caller refuse the image.
int FormatForPng(int bitDepth, int colorType) {
    if (bitDepth != 8) return None;
    switch (colorType) {
    case PNG_COLOR_TYPE_GRAY: return Gray8;
    case PNG_COLOR_TYPE_RGB: return BGR24;
    case PNG_COLOR_TYPE_RGB_ALPHA: return BGRA32;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return BGRA32;
    default: return None;
    }
}

int DecodePng(PngReadState* state) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING,
                                             const_cast<char*>(graphics_messages::kPngErrorText),
                                             OnPngReadError, OnPngReadWarning);
    if (png == nullptr) return kLoadAbandoned;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return kLoadAbandoned;
    }
    // Must be set before the first call that can raise an error through the handler. png and info
    // are assigned earlier and not changed afterwards, so both are still valid here after a jump.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return kLoadAbandoned;
    }

    png_set_read_fn(png, state, ReadPngData);
    // Tells libpng that the 8 signature bytes are already consumed; otherwise it would look for
    // them in the data that follows.
    png_set_sig_bytes(png, kPngSignatureSize);
    png_read_info(png, info);

    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colorType = 0;
    int interlace = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, &interlace, nullptr, nullptr);
    const int format = FormatForPng(bitDepth, colorType);
    // Refused before Create, so the caller's image keeps its former content.
    if (format == None || !ImageSizeAcceptable(width, height, format)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return 1;
    }

    // A pixel of grey 90 and alpha 128 becomes the four bytes 90, 90, 90, 128.
    if (colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    png_set_bgr(png);
    if (interlace != PNG_INTERLACE_NONE) png_set_interlace_handling(png);
    // Has to follow the transformations above, so that png_get_rowbytes reports the size of the
    // converted rows, not of the stored ones.
    png_read_update_info(png, info);

    if (state->image->Create(int(width), int(height), format) != 0 || state->image->GetBits() == nullptr) {
        png_destroy_read_struct(&png, &info, nullptr);
        return kLoadAbandoned;
    }
    // Set before the next call that can fail, so that ReadPng releases the half-filled image after
    // a jump.
    state->created = true;
    const size_t pitch = size_t(state->image->GetPitch());
    // The row libpng delivers must fit the image row it is read into.
    if (png_get_rowbytes(png, info) > pitch) png_error(png, "row size");

    state->rows = static_cast<png_bytep*>(malloc(sizeof(png_bytep) * height));
    if (state->rows == nullptr) png_error(png, "out of memory");
    uint8_t* bits = state->image->GetBits();
    // Pointers step by the image's pitch, not by libpng's row size: with a pitch of 24, row 2
    // starts at byte 48.
    for (png_uint_32 i = 0; i < height; ++i) state->rows[i] = bits + i * pitch;
    // Takes all row pointers at once because an interlaced image is filled in several passes over
    // the same rows.
    png_read_image(png, state->rows);
    png_destroy_read_struct(&png, &info, nullptr);
    return 0;
}

// ---- writing ----------------------------------------------------------------

void WritePngData(png_structp png, png_bytep data, size_t length) {
    PngWriteState* state = static_cast<PngWriteState*>(png_get_io_ptr(png));
    // A partial write counts as a failure; png_error then jumps back into EncodePng, which returns
    // 2.
    if (length > size_t(INT_MAX) || state->stream->Write(data, OrvDword(length)) != int(length)) {
        png_error(png, "write failed");
    }
}

// Does nothing but must be supplied: given a null flush function, libpng would fall back to its
// stdio version, which takes the I/O pointer for a FILE.
void FlushPngData(png_structp) {}

// Expects rows in the image's own byte order, one pointer per line, and at least one pixel each
// way; WritePng checks this beforehand.
int EncodePng(PngWriteState* state) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING,
                                              const_cast<char*>(graphics_messages::kPngErrorText),
                                              nullptr, nullptr);
    if (png == nullptr) return 2;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return 2;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return 2;
    }
    png_set_write_fn(png, state, WritePngData, FlushPngData);
    png_set_IHDR(png, info, png_uint_32(state->width), png_uint_32(state->height), 8, state->colorType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Makes libpng swap blue and red while writing, so the source rows stay unchanged; grey rows
    // are unaffected.
    png_set_bgr(png);
    png_write_image(png, state->rows);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return 0;
}

}  // namespace

// The size test comes first, so a shorter buffer is never read past its end. png_sig_cmp returns 0
// on a match.
bool IsPngSignature(const uint8_t* bytes, size_t size) {
    return size >= size_t(kPngSignatureSize) && png_sig_cmp(bytes, 0, kPngSignatureSize) == 0;
}

// Frees the row table on both outcomes, and releases the image only if this load had already
// created its pixels.
int ReadPng(CImage* image, CFile* stream) {
    PngReadState state = {stream, image, nullptr, false};
    const int result = DecodePng(&state);
    free(state.rows);
    if (result != 0 && state.created) image->Release();
    return result;
}

int WritePng(CImage* image, CFile* stream) {
    const int format = image->GetFormat();
    int colorType;
    switch (format) {
    case Gray8: colorType = PNG_COLOR_TYPE_GRAY; break;
    case BGR24: colorType = PNG_COLOR_TYPE_RGB; break;
    case BGRX32:
    case BGRA32: colorType = PNG_COLOR_TYPE_RGB_ALPHA; break;
    default: return 4;
    }
    const int width = image->GetWidth();
    const int height = image->GetHeight();
    uint8_t* bits = image->GetBits();
    if (bits == nullptr || width <= 0 || height <= 0) return 2;
    int pitch = image->GetPitch();

    // A BGRX32 image is written from a BGRA32 copy whose alpha is 255.
    std::vector<uint8_t> opaque;
    if (format == BGRX32) {
        // Copies whole rows including their padding, so the same pitch serves for the copy and the
        // caller's image is not modified.
        opaque.assign(bits, bits + size_t(pitch) * size_t(height));
        for (int y = 0; y < height; ++y) {
            uint8_t* row = opaque.data() + size_t(y) * size_t(pitch);
            // The fourth byte of each pixel is the alpha: for x = 2 that is byte 11 of the row.
            for (int x = 0; x < width; ++x) row[x * 4 + 3] = 255;
        }
        bits = opaque.data();
    }

    // The vectors live here and not in EncodePng, where a long jump could skip their destructors.
    // They must outlast the call, since the state only points into them.
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) rows[size_t(y)] = bits + size_t(y) * size_t(pitch);
    PngWriteState state = {stream, width, height, colorType, rows.data()};
    return EncodePng(&state);
}
