// Reading and writing precompiled program files through the engine's file
// stream (loose files first, then the ".pak" archives).
#include <vector>

#include "plugin/CFile.h"
#include "script/runtime/program_image.h"

int WritePrecompiledFile(const char* path, const ProgramImage& image, const ProgramSymbols& symbols) {
    std::vector<uint8_t> bytes;
    // Encoding comes before OpenWrite, so symbols that cannot be encoded leave an existing file at
    // path untouched.
    if (!EncodePrecompiled(image, symbols, bytes)) return -1;
    CFile file;
    if (file.OpenWrite(path) != 0) return -1;
    const int written = file.Write(bytes.data(), static_cast<OrvDword>(bytes.size()));
    // The sign is tested first because a negative count cast to size_t would become a huge value.
    // A short write also counts as a failure.
    if (written < 0 || static_cast<size_t>(written) != bytes.size()) return -1;
    return 0;
}

int ReadPrecompiledFile(const char* path, ProgramImage& image, ProgramSymbols& symbols, std::string& error) {
    CFile file;
    if (file.OpenRead(path, false) != 0) {
        error = std::string("cannot open ") + path;
        return kProgramFileNotOpened;
    }
    const uint8_t* data = file.GetData();
    const size_t size = file.GetSize();
    if (data == nullptr && size != 0) {
        error = std::string("cannot read ") + path;
        return kProgramFileDamaged;
    }
    // If an empty file gives a null pointer, the decoder still gets a valid address with size 0
    // and reports that the header runs past the end.
    static const uint8_t kEmpty = 0;
    if (!DecodePrecompiled(data ? data : &kEmpty, size, image, symbols, error)) return kProgramFileDamaged;
    return 0;
}
