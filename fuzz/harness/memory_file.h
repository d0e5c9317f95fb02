// A read-only CFile over the fuzzer's input bytes, so that readers which take
// a stream run without touching the disk (several times faster than a
// scratch file). It answers like a CFile holding an archive entry in memory:
// the same Read, Seek and position rules.
#pragma once

#include <string.h>

#include "plugin/CFile.h"

namespace fuzz {

class MemoryFile : public CFile {
public:
    MemoryFile(const uint8_t* data, size_t size) : m_bytes(data), m_length(OrvDword(size)) {}

    OrvHandle GetHandle() override { return ORV_INVALID_HANDLE; }
    uint8_t* GetData() override { return const_cast<uint8_t*>(m_bytes); }
    OrvDword GetSize() override { return m_length; }
    OrvDword GetPosition() override { return m_at; }
    int IsEOF() override { return m_at >= m_length ? 1 : 0; }
    const char* GetName() override { return "fuzz-input"; }
    bool IsOnDisk() override { return false; }
    int Write(const void*, OrvDword) override { return kNotWritable; }

    int Read(void* buffer, OrvDword count) override {
        if (m_at >= m_length) return 0;
        OrvDword n = count < m_length - m_at ? count : m_length - m_at;
        if (n > 0) memcpy(buffer, m_bytes + m_at, n);
        m_at += n;
        return int(n);
    }

    int Seek(int32_t offset, int origin) override {
        OrvDword target;
        switch (origin) {
            case ORV_FILE_BEGIN:
                if (offset < 0) return 1;
                target = OrvDword(offset);
                break;
            case ORV_FILE_CURRENT:
                target = m_at + OrvDword(offset);
                break;
            case ORV_FILE_END:
                if (offset > 0 || OrvDword(0) - OrvDword(offset) > m_length) return 1;
                m_at = m_length - (OrvDword(0) - OrvDword(offset));
                return 0;
            default:
                return 1;
        }
        if (target >= m_length) return 1;
        m_at = target;
        return 0;
    }

private:
    const uint8_t* m_bytes;
    OrvDword m_length;
    OrvDword m_at = 0;
};

}  // namespace fuzz
