/* Portable types shared by the engine and plug-in modules.
 *
 * Every type and constant here has the exact size, layout and value of its
 * Win32 counterpart, so objects and calls that cross into a plug-in module are
 * binary compatible without this header pulling in <windows.h>. */
#ifndef ORV_PLUGIN_ORV_TYPES_H
#define ORV_PLUGIN_ORV_TYPES_H

#include <stddef.h>
#include <stdint.h>

typedef uint32_t OrvDword;   /* DWORD */
typedef int32_t OrvLong;     /* LONG */
typedef int OrvBool;         /* BOOL */
typedef void* OrvHandle;     /* HANDLE */
typedef void* OrvHwnd;       /* HWND */

#define ORV_INVALID_HANDLE ((OrvHandle)(intptr_t)-1)
#define ORV_INVALID_SET_FILE_POINTER ((OrvDword)0xFFFFFFFFu)
#define ORV_INVALID_FILE_SIZE ((OrvDword)0xFFFFFFFFu)

/* SYSTEMTIME */
typedef struct OrvSystemTime {
    uint16_t wYear;
    uint16_t wMonth;
    uint16_t wDayOfWeek;
    uint16_t wDay;
    uint16_t wHour;
    uint16_t wMinute;
    uint16_t wSecond;
    uint16_t wMilliseconds;
} OrvSystemTime;

/* Desired access */
#define ORV_GENERIC_READ 0x80000000u
#define ORV_GENERIC_WRITE 0x40000000u

/* Creation disposition */
#define ORV_CREATE_NEW 1u
#define ORV_CREATE_ALWAYS 2u
#define ORV_OPEN_EXISTING 3u
#define ORV_OPEN_ALWAYS 4u
#define ORV_TRUNCATE_EXISTING 5u

/* Share mode */
#define ORV_FILE_SHARE_READ 0x00000001u
#define ORV_FILE_SHARE_WRITE 0x00000002u
#define ORV_FILE_SHARE_DELETE 0x00000004u

/* Flags and attributes */
#define ORV_FILE_ATTRIBUTE_READONLY 0x00000001u
#define ORV_FILE_ATTRIBUTE_HIDDEN 0x00000002u
#define ORV_FILE_ATTRIBUTE_SYSTEM 0x00000004u
#define ORV_FILE_ATTRIBUTE_ARCHIVE 0x00000020u
#define ORV_FILE_ATTRIBUTE_NORMAL 0x00000080u
#define ORV_FILE_ATTRIBUTE_TEMPORARY 0x00000100u
#define ORV_FILE_FLAG_RANDOM_ACCESS 0x10000000u
#define ORV_FILE_FLAG_SEQUENTIAL_SCAN 0x08000000u

/* Seek origins (SetFilePointer's move method) */
#define ORV_FILE_BEGIN 0
#define ORV_FILE_CURRENT 1
#define ORV_FILE_END 2

/* The thread id meaning "no thread" */
#define ORV_NO_THREAD ((OrvDword)0xFFFFFFFFu)

/* Member functions of the interfaces use the compiler's default convention
 * for C++ members (__thiscall on i686 Windows), which is what modules built
 * against these headers use as well. Exported plug-in entry points are plain
 * C functions with the default (cdecl) convention. */
#ifdef __cplusplus
#define ORV_EXTERN_C extern "C"
#else
#define ORV_EXTERN_C
#endif
#if defined(_WIN32)
#define ORV_CDECL __cdecl
#define ORV_PLUGIN_EXPORT ORV_EXTERN_C __declspec(dllexport)
#else
#define ORV_CDECL
#define ORV_PLUGIN_EXPORT ORV_EXTERN_C __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
static_assert(sizeof(OrvSystemTime) == 16, "OrvSystemTime must match SYSTEMTIME");
static_assert(sizeof(OrvDword) == 4, "OrvDword must be 32 bits");
#endif

#endif
