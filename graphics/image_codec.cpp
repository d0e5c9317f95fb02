/*
 * Loads images by trying one decoder after another on the same stream, and saves them with the
 * encoder that the path's extension selects. LoadNew builds on LoadFile, which opens the file and
 * hands it to Load. Nothing is kept between calls; the files opened here are closed before the
 * call returns.
 */
#include "graphics/image_codec.h"

#include <string>

#include "app/text_helpers.h"
#include "graphics/bmp_codec.h"
#include "graphics/image_registries.h"
#include "graphics/jpeg_codec.h"
#include "graphics/png_codec.h"
#include "plugin/CFile.h"
#include "plugin/CImage.h"

namespace {

const OrvDword kShareReadWrite = ORV_FILE_SHARE_READ | ORV_FILE_SHARE_WRITE;

// The text after the last '.' of the path, lower-cased (ASCII letters only);
// empty when the path has no '.'.
std::string LowerExtension(const char* path) {
    // "photo.JPG" gives "jpg"; "photo." gives an empty string, just as a path without a dot does.
    const std::string text(path);
    const size_t dot = text.rfind('.');
    if (dot == std::string::npos) return std::string();
    return textutil::AsciiLowerCopy(text.substr(dot + 1));
}

}  // namespace

int CStandardImageCodec::Load(CImage* image, CFile* stream) {
    if (image == nullptr || stream == nullptr) return kNotAccepted;
    const int32_t start = int32_t(stream->GetPosition());

    // Each reader moves the stream, so every attempt starts by going back to the position the
    // caller passed in, which need not be 0.
    stream->Seek(start, ORV_FILE_BEGIN);
    if (ReadBmp(image, stream) == 0) return kOk;

    stream->Seek(start, ORV_FILE_BEGIN);
    uint8_t signature[kPngSignatureSize];
    const int got = stream->Read(signature, kPngSignatureSize);
    // The signature stays consumed on purpose: ReadPng expects the stream to stand just after
    // these 8 bytes.
    if (got == kPngSignatureSize && IsPngSignature(signature, sizeof signature) && ReadPng(image, stream) == 0) {
        return kOk;
    }

    stream->Seek(start, ORV_FILE_BEGIN);
    if (ReadJpeg(image, stream) == 0) return kOk;
    return kNotAccepted;
}

int CStandardImageCodec::LoadFile(CImage* image, const char* path) {
    if (path == nullptr) return kNotOpenedOrWrongFormat;
    CFile file;
    if (file.Open(path, ORV_GENERIC_READ, ORV_OPEN_EXISTING, kShareReadWrite, ORV_FILE_ATTRIBUTE_NORMAL) != 0) {
        return kNotOpenedOrWrongFormat;
    }
    // A null image is not checked here; Load turns it into kNotAccepted and the file is still
    // closed.
    const int result = Load(image, &file);
    file.Close();
    return result;
}

// The caller owns the returned image. Null covers a thread without a factory, a failed creation
// and a failed load; in the last case the new image is deleted here.
CImage* CStandardImageCodec::LoadNew(const char* path) {
    CImageFactory* factory = CurrentImageFactory();
    if (factory == nullptr) return nullptr;
    CImage* image = factory->CreateImage();
    if (image == nullptr) return nullptr;
    if (LoadFile(image, path) != kOk) {
        delete image;
        return nullptr;
    }
    return image;
}

int CStandardImageCodec::Save(CImage* image, const char* path) {
    if (image == nullptr || path == nullptr) return kNotOpenedOrWrongFormat;
    const std::string extension = LowerExtension(path);
    if (extension.empty()) return kNotOpenedOrWrongFormat;

    CFile file;
    // A write-only open that fails still reports success; the handle tells.
    if (file.Open(path, ORV_GENERIC_WRITE, ORV_CREATE_ALWAYS, kShareReadWrite, ORV_FILE_ATTRIBUTE_NORMAL) != 0 ||
        file.GetHandle() == ORV_INVALID_HANDLE) {
        return kNotAccepted;
    }
    int result;
    if (extension == "bmp") {
        result = WriteBmp(image, &file);
    } else if (extension == "png") {
        result = WritePng(image, &file);
    } else if (extension == "jpeg" || extension == "jpg") {
        result = WriteJpeg(image, &file);
    } else {
        result = kUnknownExtension;
    }
    file.Close();
    return result;
}
