// Recording the native names and plug-in DLLs a program names, with the
// place of their first use. Kept apart from the check itself: every compile
// records them, and only the tools check them.
#include "script/compiler/native_name_check.h"

void NoteNativeUse(NativeReferences& references, const std::vector<std::string>& path, const SourcePlace& place) {
    for (const NativeNameUse& use : references.names) {
        if (use.path == path) return;
    }
    references.names.push_back(NativeNameUse{path, place});
}

void NoteDllImport(NativeReferences& references, const std::string& name, const std::string& written,
                   const SourcePlace& place) {
    for (const DllImportUse& use : references.dlls) {
        if (use.name == name) return;
    }
    references.dlls.push_back(DllImportUse{name, written, place});
}
