// The Audio Compression Manager over msacm32.
#include <windows.h>
#include <mmsystem.h>
#include <mmreg.h>
#include <msacm.h>

#include <new>

#include "audio/acm_codec.h"

// The size is checked only where pointers are four bytes wide, because the header's pointer-sized
// fields make it larger elsewhere.
static_assert(sizeof(ACMSTREAMHEADER) == 84 || sizeof(void*) != 4, "ACMSTREAMHEADER is 84 bytes on i686");

namespace acm {

// One open stream with one header that is used again for each block. Prepare ties the caller's two
// buffers to the header, Convert may then run many times, and Unprepare lets the buffers go. The
// caller owns the object from Open until Close.
struct Converter {
    HACMSTREAM stream = nullptr;
    ACMSTREAMHEADER header = {};
    bool prepared = false;
    // The lengths the header was prepared with; they must be put back
    // before it is unprepared.
    DWORD sourceBytes = 0;
    DWORD destinationBytes = 0;
};

namespace {

// The ACM calls take non-const formats, hence the const_cast. The pointer itself is passed on
// rather than a copy, so any codec bytes that follow the base structure stay reachable.
WAVEFORMATEX* Source(const OrvWaveFormat* format) {
    return reinterpret_cast<WAVEFORMATEX*>(const_cast<OrvWaveFormat*>(format));
}

WAVEFORMATEX* Destination(const OrvWaveFormat& format) {
    return reinterpret_cast<WAVEFORMATEX*>(const_cast<OrvWaveFormat*>(&format));
}

}  // namespace

bool CanConvert(const OrvWaveFormat* source, const OrvWaveFormat& destination) {
    // A query opens no stream, so there is no handle to close. It passes the same non-real-time
    // flag as Open, so that both ask for the same kind of conversion.
    return acmStreamOpen(nullptr, nullptr, Source(source), Destination(destination), nullptr, 0, 0,
                         ACM_STREAMOPENF_QUERY | ACM_STREAMOPENF_NONREALTIME) == 0;
}

Converter* Open(const OrvWaveFormat* source, const OrvWaveFormat& destination) {
    HACMSTREAM stream = nullptr;
    if (acmStreamOpen(&stream, nullptr, Source(source), Destination(destination), nullptr, 0, 0,
                      ACM_STREAMOPENF_NONREALTIME) != 0) {
        return nullptr;
    }
    // The stream is already open here, so a failed allocation must close it before returning; a
    // throwing new would skip that.
    Converter* converter = new (std::nothrow) Converter;
    if (converter == nullptr) {
        acmStreamClose(stream, 0);
        return nullptr;
    }
    converter->stream = stream;
    return converter;
}

// On failure *destinationBytes is left as it was, so the caller must look at the result first.
bool SizeFromSource(Converter* converter, OrvDword sourceBytes, OrvDword* destinationBytes) {
    DWORD out = 0;
    if (converter == nullptr ||
        acmStreamSize(converter->stream, sourceBytes, &out, ACM_STREAMSIZEF_SOURCE) != 0) {
        return false;
    }
    *destinationBytes = out;
    return true;
}

bool SizeFromDestination(Converter* converter, OrvDword destinationBytes, OrvDword* sourceBytes) {
    DWORD out = 0;
    if (converter == nullptr ||
        acmStreamSize(converter->stream, destinationBytes, &out, ACM_STREAMSIZEF_DESTINATION) != 0) {
        return false;
    }
    *sourceBytes = out;
    return true;
}

bool Prepare(Converter* converter, uint8_t* source, OrvDword sourceBytes, uint8_t* destination,
             OrvDword destinationBytes) {
    // A second Prepare is refused because clearing the header would lose the state the ACM needs
    // to unprepare the first one. Both buffers must stay valid until Unprepare.
    if (converter == nullptr || converter->prepared) return false;
    ACMSTREAMHEADER& header = converter->header;
    header = ACMSTREAMHEADER();
    header.cbStruct = sizeof header;
    header.pbSrc = source;
    header.cbSrcLength = sourceBytes;
    header.pbDst = destination;
    header.cbDstLength = destinationBytes;
    if (acmStreamPrepareHeader(converter->stream, &header, 0) != 0) return false;
    converter->prepared = true;
    converter->sourceBytes = sourceBytes;
    converter->destinationBytes = destinationBytes;
    return true;
}

bool Convert(Converter* converter, OrvDword sourceLength, OrvDword* produced) {
    // A block may be shorter than the prepared length but not longer: after preparing 4096 source
    // bytes, a last block of 1000 is accepted and one of 5000 refused.
    if (converter == nullptr || !converter->prepared || sourceLength > converter->sourceBytes) return false;
    ACMSTREAMHEADER& header = converter->header;
    header.cbSrcLength = sourceLength;
    header.cbDstLength = converter->destinationBytes;
    header.cbSrcLengthUsed = 0;
    header.cbDstLengthUsed = 0;
    // An output length beyond the prepared destination is reported as 0 bytes produced, while the
    // call still returns true.
    if (acmStreamConvert(converter->stream, &header, 0) != 0) return false;
    *produced = header.cbDstLengthUsed <= converter->destinationBytes ? header.cbDstLengthUsed : 0;
    return true;
}

void Unprepare(Converter* converter) {
    if (converter == nullptr || !converter->prepared) return;
    // Convert may have left a shorter source length in the header, such as 1000 after a Prepare
    // with 4096, and the ACM expects the original lengths here.
    converter->header.cbSrcLength = converter->sourceBytes;
    converter->header.cbDstLength = converter->destinationBytes;
    acmStreamUnprepareHeader(converter->stream, &converter->header, 0);
    converter->prepared = false;
}

void Close(Converter* converter) {
    if (converter == nullptr) return;
    // The header has to be unprepared while its stream is still open, so this comes before
    // acmStreamClose.
    Unprepare(converter);
    acmStreamClose(converter->stream, 0);
    delete converter;
}

}  // namespace acm
