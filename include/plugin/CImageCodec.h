// CImageCodec: turns BMP, PNG and JPEG data into image pixels and writes
// images back out as BMP, PNG or JPEG. The engine registers one codec per
// thread; a plug-in module may replace it with its own through the plug-in
// manager, so the order of the virtual functions below is fixed.
#ifndef ORV_PLUGIN_CIMAGECODEC_H
#define ORV_PLUGIN_CIMAGECODEC_H

class CImage;
class CFile;

class CImageCodec {
public:
    // Results of the load and save operations.
    enum {
        kOk = 0,
        // Load: the file cannot be opened, or the data is not of the format
        // tried. Save: no extension, or a JPEG of an unsuitable pixel format.
        kNotOpenedOrWrongFormat = 1,
        // Load: no reader accepted the data. Save: the file cannot be created
        // or written.
        kNotAccepted = 2,
        // Save: the extension is none of bmp, png, jpeg, jpg.
        kUnknownExtension = 3,
        // Save (BMP, PNG): the image's pixel format cannot be written.
        kUnwritableFormat = 4
    };

    /* 0 */ virtual ~CImageCodec() {}
    // Reads the image data that starts at the stream's current position into
    // image. 0 on success, else 2.
    /* 1 */ virtual int Load(CImage* image, CFile* stream) = 0;
    // Opens path for reading (loose file or archive member) and loads it.
    // 1 when the file cannot be opened, else as Load.
    /* 2 */ virtual int LoadFile(CImage* image, const char* path) = 0;
    // Loads path into a new image of the calling thread's image factory.
    // Null when loading fails. The caller owns the image.
    /* 3 */ virtual CImage* LoadNew(const char* path) = 0;
    // Writes image to path in the format named by the path's extension.
    /* 4 */ virtual int Save(CImage* image, const char* path) = 0;
};

#endif
