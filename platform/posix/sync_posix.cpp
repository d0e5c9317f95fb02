// Thread ids, the recursive critical section and the named mutex over POSIX.
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <new>
#include <string>

#include "platform/os.h"

namespace os {

static_assert(sizeof(pthread_mutex_t) <= sizeof(CriticalSection::storage),
              "CriticalSection storage too small");

OrvDword CurrentThreadId() { return (OrvDword)syscall(SYS_gettid); }

static pthread_mutex_t* MutexOf(CriticalSection* cs) {
    return reinterpret_cast<pthread_mutex_t*>(cs->storage);
}

void CriticalSectionInit(CriticalSection* cs) {
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(new (cs->storage) pthread_mutex_t, &attr);
    pthread_mutexattr_destroy(&attr);
}

void CriticalSectionEnter(CriticalSection* cs) { pthread_mutex_lock(MutexOf(cs)); }

void CriticalSectionLeave(CriticalSection* cs) { pthread_mutex_unlock(MutexOf(cs)); }

void CriticalSectionDelete(CriticalSection* cs) { pthread_mutex_destroy(MutexOf(cs)); }

namespace {

// The lock file for a mutex name: the name's bytes, with everything but
// letters, digits, '.', '-' and '_' hex-escaped, under the temp directory.
std::string LockFilePath(const char* name) {
    static const char hex[] = "0123456789abcdef";
    std::string path = "/tmp/orvane-mutex-";
    for (const unsigned char* p = (const unsigned char*)name; *p; ++p) {
        unsigned char c = *p;
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                     c == '.' || c == '-' || c == '_';
        if (plain) {
            path += (char)c;
        } else {
            path += '%';
            path += hex[c >> 4];
            path += hex[c & 15];
        }
    }
    if (path.size() > 240) path.resize(240);  // keep within NAME_MAX
    return path + ".lock";
}

}  // namespace

OrvHandle NamedMutexCreate(const char* name, bool* alreadyExists) {
    *alreadyExists = false;
    int fd = open(LockFilePath(name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return nullptr;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) *alreadyExists = true;
    return (OrvHandle)(intptr_t)(fd + 1);
}

void NamedMutexClose(OrvHandle mutex) {
    if (mutex == nullptr) return;
    close((int)(intptr_t)mutex - 1);  // releases the flock if this holder had it
}

}  // namespace os
