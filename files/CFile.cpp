/*
 * Offers one read and seek interface over two kinds of source: an open disk handle, or a whole
 * file held in memory. m_onDisk selects the branch in Read, Write and Seek, while m_size and
 * m_position serve both. Open tries the disk first and, for read access, falls back to
 * OpenFromArchive; OpenRead goes through Open and, unless told to stay on disk, swaps the handle
 * for a memory copy. The object owns m_handle and m_data, and Close, which runs at the start of
 * every open, releases them.
 */
#include "plugin/CFile.h"

#include <string.h>

#include <new>

#include "app/text_helpers.h"
#include "files/archive_search.h"
#include "files/device_names.h"
#include "files/pak_reader.h"
#include "platform/os.h"

CFile::CFile()
    : m_handle(ORV_INVALID_HANDLE), m_data(nullptr), m_onDisk(false), m_size(0), m_position(0), m_time() {}

CFile::~CFile() { Close(); }

OrvHandle CFile::GetHandle() { return m_handle; }

uint8_t* CFile::GetData() { return m_data; }

OrvDword CFile::GetSize() { return m_size; }

OrvDword CFile::GetPosition() { return m_position; }

int CFile::IsEOF() { return m_position >= m_size ? 1 : 0; }

int CFile::Open(const char* name, OrvDword access, OrvDword disposition, OrvDword share,
                OrvDword flagsAndAttributes) {
    Close();
    // A device name ("aux.txt", "com1") is never opened on disk: Windows
    // would hand over the device, and reading a serial port blocks.
    const bool device = name != nullptr && devname::EndsInDeviceName(name);
    OrvHandle handle = device ? ORV_INVALID_HANDLE : os::FileOpen(name, access, disposition, share, flagsAndAttributes);
    if (handle == ORV_INVALID_HANDLE) {
        // Read access, even combined with write, falls back to the archive. Such a file lives in
        // memory, so a later Write returns kNotWritable.
        if (access & ORV_GENERIC_READ) return OpenFromArchive(name);
        // A file that cannot be created or opened for writing is reported,
        // not handed back as an open file without a handle.
        return kNotFound;
    }
    OrvDword size = os::FileSize(handle);
    if (size == ORV_INVALID_FILE_SIZE) {
        // m_handle is not set yet, so Close could not reach this handle.
        os::FileClose(handle);
        return kNotFound;
    }
    m_handle = handle;
    m_onDisk = true;
    m_name = name;
    m_position = 0;
    m_size = size;
    if (!os::FileLastWriteLocalTime(handle, &m_time)) m_time = OrvSystemTime();
    return kOk;
}

// Size, position, name and m_onDisk survive, so after Close a disk file's Read gives kNoHandle and
// a memory file's gives 0. Resetting both members makes a second call harmless, as when Open and
// then OpenFromArchive each close.
void CFile::Close() {
    if (m_handle != ORV_INVALID_HANDLE) {
        os::FileClose(m_handle);
        m_handle = ORV_INVALID_HANDLE;
    }
    delete[] m_data;
    m_data = nullptr;
}

int CFile::Read(void* buffer, OrvDword count) {
    if (m_onDisk) {
        if (m_handle == ORV_INVALID_HANDLE) return kNoHandle;
        OrvDword done = 0;
        if (!os::FileRead(m_handle, buffer, count, &done)) return kSystemError;
        m_position += done;
        return (int)done;
    }
    if (m_data == nullptr || m_position >= m_size) return 0;
    OrvDword n = count;
    // The check above keeps m_position below m_size, so the subtraction cannot wrap: at 90 of 100
    // bytes, a request for 32 gives 10.
    if (n > m_size - m_position) n = m_size - m_position;
    memcpy(buffer, m_data + m_position, n);
    m_position += n;
    return (int)n;
}

int CFile::Write(const void* buffer, OrvDword count) {
    if (!m_onDisk) return kNotWritable;
    if (m_handle == ORV_INVALID_HANDLE) return kNoHandle;
    OrvDword done = 0;
    // A partial write counts as an error too, so the caller never gets a smaller count back.
    if (!os::FileWrite(m_handle, buffer, count, &done) || done != count) return kSystemError;
    return (int)count;
}

const char* CFile::GetName() { return m_name.c_str(); }

bool CFile::IsOnDisk() { return m_onDisk; }

int CFile::Seek(int32_t offset, int origin) {
    if (m_onDisk) {
        if (m_handle == ORV_INVALID_HANDLE) return 0;
        OrvDword position = os::FileSeek(m_handle, offset, origin);
        if (position == ORV_INVALID_SET_FILE_POINTER) return 1;
        m_position = position;
        return 0;
    }
    if (m_data == nullptr) return 0;
    switch (origin) {
        case ORV_FILE_BEGIN:
            if (offset < 0 || (OrvDword)offset >= m_size) return 1;
            m_position = (OrvDword)offset;
            return 0;
        case ORV_FILE_CURRENT: {
            // Steps back rely on unsigned wrap: in 100 bytes, from position 10, -4 gives 6, while
            // -20 gives 4294967286, which the size check refuses.
            OrvDword target = m_position + (OrvDword)offset;
            if (target >= m_size) return 1;
            m_position = target;
            return 0;
        }
        case ORV_FILE_END: {
            // -offset as unsigned: offset may be INT32_MIN.
            if (offset > 0 || (OrvDword)0 - (OrvDword)offset > m_size) return 1;
            // With size 100, offset -30 gives 70. Offset 0 gives 100, the end itself, which the
            // other two origins refuse.
            m_position = m_size - ((OrvDword)0 - (OrvDword)offset);
            return 0;
        }
        default:
            return 1;
    }
}

int CFile::OpenRead(const char* name, bool keepOnDisk) {
    int result = Open(name, ORV_GENERIC_READ, ORV_OPEN_EXISTING, ORV_FILE_SHARE_READ | ORV_FILE_SHARE_WRITE,
                      ORV_FILE_ATTRIBUTE_NORMAL);
    if (result != kOk) return result;
    if (!m_onDisk || keepOnDisk) return kOk;

    // Load the whole file and let the handle go.
    uint8_t* copy = new (std::nothrow) uint8_t[m_size > 0 ? m_size : 1];
    OrvDword done = 0;
    bool loaded = copy != nullptr && os::FileSeek(m_handle, 0, ORV_FILE_BEGIN) == 0 &&
                  os::FileRead(m_handle, copy, m_size, &done) && done == m_size;
    os::FileClose(m_handle);
    m_handle = ORV_INVALID_HANDLE;
    // From here on this counts as a memory file, so Write and GetTime refuse it even though Open
    // filled in m_time.
    m_onDisk = false;
    if (!loaded) {
        // Never hand out a copy with bytes that were not read.
        delete[] copy;
        m_size = 0;
        return kNotFound;
    }
    m_data = copy;
    return kOk;
}

int CFile::OpenWrite(const char* name) {
    return Open(name, ORV_GENERIC_WRITE, ORV_CREATE_ALWAYS, ORV_FILE_SHARE_READ | ORV_FILE_SHARE_WRITE,
                ORV_FILE_ATTRIBUTE_NORMAL);
}

int CFile::GetTime(OrvSystemTime* time) {
    if (!m_onDisk) return 1;
    *time = m_time;
    return 0;
}

int CFile::WriteValue(uint32_t value, int byteCount) {
    // Never more bytes than the value has.
    if (byteCount < 0) byteCount = 0;
    if (byteCount > 4) byteCount = 4;
    uint8_t bytes[4];
    // The low byte comes first, so a smaller byteCount drops the high bytes: 0x1234 with byteCount
    // 2 goes out as 34 12.
    textutil::WriteLe32(bytes, value);
    return Write(bytes, (OrvDword)byteCount);
}

const char* CFile::GetFileName() {
    const size_t cut = textutil::LastPathSeparator(m_name);
    if (cut == std::string::npos) return m_name.c_str();
    return m_name.c_str() + cut;
}

const char* CFile::GetDirectory() {
    const size_t cut = textutil::LastPathSeparator(m_name);
    // Kept in a member because the returned pointer must outlive this call; the next call
    // overwrites the text.
    m_directory = cut == std::string::npos ? m_name : m_name.substr(0, cut);
    return m_directory.c_str();
}

const char* CFile::GetExtension() {
    size_t dot = m_name.rfind('.');
    if (dot == std::string::npos) return "";
    return m_name.c_str() + dot + 1;
}

int CFile::OpenFromArchive(const char* name) {
    Close();
    std::string request(name);
    uint8_t* data = nullptr;
    uint32_t size = 0;
    int result = pak::LoadFromArchives(request, &data, &size);
    m_name = request;
    m_position = 0;
    m_onDisk = false;
    if (result != pak::kFound) {
        m_size = 0;
        return result;
    }
    // Takes over the new[] array, which Close frees with delete[].
    m_data = data;
    m_size = size;
    return kOk;
}
