// Checking a program's Namespace::Function names against what is
// registered, before anything of the compile is written.
//
// The compiler notes, for every distinct native name a program calls and
// every plug-in DLL it imports, the file and line that name it first. A
// NativeNameCheck handed to the compile driver gets them after a pass
// without errors; it finds out what the engine and the DLLs register
// (which only a tool can: the compiler never loads anything) and reports
// each name nothing registers as a compile error at that line.
#pragma once

#include <string>
#include <vector>

#include "script/compiler/script_error_reporter.h"

// Where a source names something first.
struct SourcePlace {
    std::string file;
    int line = 0;
};

struct NativeNameUse {
    std::vector<std::string> path;  // the namespaces, then the function
    SourcePlace place;
};

struct DllImportUse {
    std::string name;     // lower case, as the program stores it
    std::string written;  // as the source writes it
    SourcePlace place;
};

// What one compile pass calls and imports, in order of first appearance.
struct NativeReferences {
    std::vector<NativeNameUse> names;
    std::vector<DllImportUse> dlls;
};

// Notes a use unless the same path or DLL is noted already.
void NoteNativeUse(NativeReferences& references, const std::vector<std::string>& path, const SourcePlace& place);
void NoteDllImport(NativeReferences& references, const std::string& name, const std::string& written,
                   const SourcePlace& place);

class NativeNameCheck {
public:
    virtual ~NativeNameCheck() = default;
    // source: the main file as the compile was given it. Reports each
    // problem through reporter, setting its file first.
    virtual void Check(const std::string& source, const NativeReferences& references,
                       CScriptErrorReporter& reporter) = 0;
};

// One registered namespace or function: its path from the top and who
// registers it ("the engine", a DLL's name).
struct RegisteredName {
    std::vector<std::string> path;
    bool isNamespace = false;
    std::string owner;
};

// "A::B::C".
std::string JoinNativePath(const std::vector<std::string>& path, size_t count = static_cast<size_t>(-1));

// The candidate nearest to name by edit distance (a difference of letter
// case alone counts least), when it is near enough to be a misspelling;
// empty otherwise.
std::string NearestName(const std::string& name, const std::vector<std::string>& candidates);

// Reports every use whose path registered does not hold as a function, at
// the use's place, with a hint naming the nearest registered name. A use
// whose top-level namespace is unknown is reported only when
// unknownNamespacesAreErrors; otherwise its namespace is added (once) to
// *unchecked (may be null).
void ReportUnregisteredNames(const std::vector<NativeNameUse>& uses, const std::vector<RegisteredName>& registered,
                             bool unknownNamespacesAreErrors, CScriptErrorReporter& reporter,
                             std::vector<std::string>* unchecked);
