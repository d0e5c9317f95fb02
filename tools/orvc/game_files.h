// Where each file of a game's source folder goes in the folder orvc build
// makes. The engine looks a file that is missing on disk up in the archive
// named after its nearest enclosing directory ("data\img\a.png" in
// data\img.pak, else in data.pak), and never looks a name without a
// directory up in an archive. So every top-level folder becomes one archive
// named after it, holding its whole tree with names relative to it (the
// variable-record layout, which takes names of any depth and either kind of
// slash), and files at the top level are copied as they are.
#pragma once

#include <string>
#include <vector>

struct GameArchive {
    std::string name;                // "data.pak"
    std::string folder;              // "data"
    std::vector<std::string> files;  // names below the folder, '\\'-separated
};

struct GameFiles {
    std::vector<std::string> loose;    // top-level names copied as they are
    std::vector<GameArchive> archives;
};

// True for what only the build itself uses: sources (.orv), precompiled
// programs, their debug information and listings (.ac, .acd, .ac_), and the
// compiler's and engine's own
// text files at the top level (script_error.txt, debug.txt).
bool IsBuildFile(const std::string& name);

// names: every file of the source folder relative to it, '\\'-separated.
// excluded: names (compared without regard to ASCII case) that are shipped
// otherwise or were compiled in (the imported sources, the plug-in DLLs).
// skippedFolder: a folder of the source not to ship ('\\'-separated; empty
// for none), where the output lies inside the source.
GameFiles PlanGameFiles(const std::vector<std::string>& names, const std::vector<std::string>& excluded,
                        const std::string& skippedFolder);

// Finds a loose file of plan whose name is also the name of one of its
// archives ("data.pak" next to a folder "data"), which the archive would
// replace: true with its name and the archive's folder.
bool FindLooseFileHiddenByArchive(const GameFiles& plan, std::string* loose, std::string* folder);

// Why the first bytes of a plug-in file (at least the first 4 KiB, or the
// whole file when it is smaller) are not those of a DLL the 32-bit engine
// can load: a PE image for i386 that is marked as a DLL. Empty when they
// are.
std::string PlugInHeaderProblem(const std::string& head);
