// Scratch files for the fuzz harnesses. The readers under test take paths or
// OS handles, so each input is written to a file of a private folder first.
// The folder is made once per process and removed when it ends. The current
// folder is left alone (libFuzzer reads and writes corpora by relative
// names); the engine's debug.txt lands in it, so fuzz/run.sh starts each
// harness in a folder of its own where debug.txt leads to /dev/null.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>

namespace fuzz {

// Makes (once) the process's scratch folder; returns its absolute path.
const std::string& ScratchDir();

// The absolute path of `name` inside the scratch folder.
std::string ScratchPath(const char* name);

// Replaces the scratch file `name` by the bytes. False when it cannot be
// written, which a harness treats as "skip this input".
bool WriteScratch(const char* name, const uint8_t* data, size_t size);

}  // namespace fuzz
