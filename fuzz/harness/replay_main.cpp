// A main for the harnesses without libFuzzer: runs LLVMFuzzerTestOneInput
// once on every file named (folders: every file inside, in name order).
// The host preset's tests replay the regression corpora with it in the
// product's own 32-bit build; a fault shows as a sanitizer report or a trap.
// 64-bit inode numbers and offsets: in a 32-bit build readdir and stat fail
// with EOVERFLOW on file systems with large inode numbers.
#define _FILE_OFFSET_BITS 64

#include <dirent.h>
#include <stdio.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

bool ReadWhole(const std::string& path, std::vector<uint8_t>* bytes) {
    FILE* f = fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    bytes->clear();
    uint8_t chunk[65536];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) bytes->insert(bytes->end(), chunk, chunk + n);
    const bool ok = !ferror(f);
    fclose(f);
    return ok;
}

void Collect(const std::string& path, std::vector<std::string>* files) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        files->push_back(path);  // reported as unreadable below
        return;
    }
    if (!S_ISDIR(st.st_mode)) {
        files->push_back(path);
        return;
    }
    std::vector<std::string> inside;
    if (DIR* dir = opendir(path.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != ".." && name[0] != '.') inside.push_back(path + "/" + name);
        }
        closedir(dir);
    }
    std::sort(inside.begin(), inside.end());
    for (const std::string& p : inside) Collect(p, files);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) Collect(argv[i], &files);
    if (files.empty()) {
        fprintf(stderr, "replay: no input files\n");
        return 2;
    }
    std::vector<uint8_t> bytes;
    for (const std::string& path : files) {
        if (!ReadWhole(path, &bytes)) {
            fprintf(stderr, "replay: cannot read %s\n", path.c_str());
            return 2;
        }
        fprintf(stderr, "replay: %s (%zu bytes)\n", path.c_str(), bytes.size());
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    }
    fprintf(stderr, "replay: %zu inputs, no fault\n", files.size());
    return 0;
}
