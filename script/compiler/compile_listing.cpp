#include "script/compiler/compile_listing.h"

#include <string.h>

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
    size_t slash = sourcePath.find_last_of("/\\");
    const std::string directory = slash == std::string::npos ? std::string() : sourcePath.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? sourcePath : sourcePath.substr(slash + 1);
    const size_t dot = base.rfind('.');
    if (dot != std::string::npos) base.erase(dot);
    return directory + "asm/" + base + ".ac_";
}
