// Builds without the Audio Compression Manager: no driver converts anything.
#include "audio/acm_codec.h"

namespace acm {

struct Converter {};

bool CanConvert(const OrvWaveFormat*, const OrvWaveFormat&) { return false; }
Converter* Open(const OrvWaveFormat*, const OrvWaveFormat&) { return nullptr; }
bool SizeFromSource(Converter*, OrvDword, OrvDword*) { return false; }
bool SizeFromDestination(Converter*, OrvDword, OrvDword*) { return false; }
bool Prepare(Converter*, uint8_t*, OrvDword, uint8_t*, OrvDword) { return false; }
bool Convert(Converter*, OrvDword, OrvDword*) { return false; }
void Unprepare(Converter*) {}
void Close(Converter*) {}

}  // namespace acm
