// The debug log: diagnostics appended as lines to a text file ("debug.txt").
// The file is opened and closed for every message, so nothing is lost when
// the process ends abruptly and other programs can read it while the engine
// runs. Messages are written as given (Shift-JIS for the engine's own texts).
#pragma once

#include <stdarg.h>

#include <string>

class COutputStream {
public:
    /* 0 */ virtual ~COutputStream() {}
    // Formats like printf and writes the result as one line.
    /* 1 */ virtual void Printf(const char* format, ...) = 0;
    // Writes the string unchanged as one line.
    /* 2 */ virtual void WriteLine(const char* text) = 0;
};

class COutputFileStream : public COutputStream {
public:
    // Longest formatted message, terminator included; longer ones are cut.
    static const int kMessageBufferSize = 1024;

    explicit COutputFileStream(const char* name);
    ~COutputFileStream() override;

    void Printf(const char* format, ...) override
#if defined(__GNUC__)
        __attribute__((format(printf, 2, 3)))
#endif
        ;
    void WriteLine(const char* text) override;
    void VPrintf(const char* format, va_list args);

    const std::string& GetName() const { return m_name; }

private:
    std::string m_name;
};

// The process-wide log "debug.txt", in the current directory at the time of
// each call.
COutputFileStream& DebugLog();
