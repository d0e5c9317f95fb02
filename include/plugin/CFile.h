// CFile: the file stream through which the engine and plug-in modules read
// and write game data. A CFile is either a disk file used through a handle or
// an in-memory copy of a file's whole contents; a file missing on disk is
// looked up in the ".pak" archive of its nearest enclosing directory.
//
// Plug-in modules receive CFile objects from the plug-in manager and call them
// through the table of virtual functions below, whose order is fixed.
#ifndef ORV_PLUGIN_CFILE_H
#define ORV_PLUGIN_CFILE_H

#include <stdint.h>

#include <string>

#include "orv_types.h"

class CFile {
public:
    CFile();

    // Open results.
    enum { kOk = 0, kNotFound = 1, kBadArchive = 2 };
    // Read and Write results.
    enum { kNoHandle = -1, kSystemError = -2, kNotWritable = -3 };

    /* 0 */ virtual ~CFile();
    /* 1 */ virtual OrvHandle GetHandle();
    /* 2 */ virtual uint8_t* GetData();
    /* 3 */ virtual OrvDword GetSize();
    /* 4 */ virtual OrvDword GetPosition();
    /* 5 */ virtual int IsEOF();
    /* 6 */ virtual int Open(const char* name, OrvDword access, OrvDword disposition, OrvDword share,
                             OrvDword flagsAndAttributes);
    /* 7 */ virtual void Close();
    /* 8 */ virtual int Read(void* buffer, OrvDword count);
    /* 9 */ virtual int Write(const void* buffer, OrvDword count);
    /* 10 */ virtual const char* GetName();
    /* 11 */ virtual bool IsOnDisk();
    /* 12 */ virtual int Seek(int32_t offset, int origin);
    /* 13 */ virtual int OpenRead(const char* name, bool keepOnDisk);
    /* 14 */ virtual int OpenWrite(const char* name);
    /* 15 */ virtual int GetTime(OrvSystemTime* time);
    /* 16 */ virtual int WriteValue(uint32_t value, int byteCount);
    // The name helpers return pointers that stay valid until the object is
    // opened again or destroyed.
    /* 17 */ virtual const char* GetFileName();
    /* 18 */ virtual const char* GetDirectory();
    /* 19 */ virtual const char* GetExtension();
    /* 20 */ virtual int OpenFromArchive(const char* name);

    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

private:
    OrvHandle m_handle;
    uint8_t* m_data;
    bool m_onDisk;
    OrvDword m_size;
    OrvDword m_position;
    OrvSystemTime m_time;
    std::string m_name;
    std::string m_directory;  // GetDirectory's result
};

#endif
