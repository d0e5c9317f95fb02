#include "fuzz/harness/fuzz_scratch.h"

#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

namespace fuzz {
namespace {

int RemoveOne(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

// The folder goes with the process (replays leave nothing behind in TMPDIR).
void RemoveScratch() { nftw(ScratchDir().c_str(), RemoveOne, 8, FTW_DEPTH | FTW_PHYS); }

}  // namespace

const std::string& ScratchDir() {
    // Never destroyed: RemoveScratch, registered while the name is made,
    // runs after the destructors of statics made later, this one included.
    static const std::string* const dir = [] {
        // Memory-backed /dev/shm first: a disk-backed /tmp makes each input's
        // write the slowest part of a run.
        const char* base = getenv("ORV_FUZZ_SCRATCH");
        if (base == nullptr || *base == '\0') base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string pattern = std::string(base) + "/orvfuzz.XXXXXX";
        if (mkdtemp(&pattern[0]) == nullptr) {
            perror("fuzz scratch folder");
            abort();
        }
        atexit(RemoveScratch);
        return new std::string(pattern);
    }();
    return *dir;
}

std::string ScratchPath(const char* name) { return ScratchDir() + "/" + name; }

bool WriteScratch(const char* name, const uint8_t* data, size_t size) {
    FILE* f = fopen(ScratchPath(name).c_str(), "wb");
    if (f == nullptr) return false;
    const bool ok = size == 0 || fwrite(data, 1, size, f) == size;
    return fclose(f) == 0 && ok;
}

}  // namespace fuzz
