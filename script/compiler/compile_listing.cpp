#include "script/compiler/compile_listing.h"

#include <string.h>

#include "app/text_helpers.h"
#include "include/plugin/CFile.h"

CCompileListing::CCompileListing() = default;
CCompileListing::~CCompileListing() = default;

bool CCompileListing::Open(const std::string& path) {
    m_file.reset(new CFile());
    m_open = m_file->OpenWrite(path.c_str()) == 0;
    if (!m_open) m_file.reset();
    return m_open;
}

void CCompileListing::Write(const char* text) {
    if (!m_open) return;
    m_file->Write(text, static_cast<OrvDword>(strlen(text)));
    m_file->Write("\r\n", 2);
}

std::string ListingPathOf(const std::string& sourcePath) {
    const size_t dot = textutil::ExtensionDot(sourcePath);
    const std::string stem = dot == std::string::npos ? sourcePath : sourcePath.substr(0, dot);
    const std::string base = textutil::FileNameOf(stem);
    const std::string directory = stem.substr(0, stem.size() - base.size());
    return directory + "asm/" + base + ".ac_";
}
