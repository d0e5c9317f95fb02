// The table of virtual functions of every interface handed to plug-in
// modules. Modules built separately call these objects by slot, so each
// operation must sit in the slot listed here, with this exact signature.
// The tables below are written out by hand from the interface definitions;
// reordering, inserting or removing an operation in a header fails them.
//
// Under the Itanium C++ ABI (GCC, MinGW included) a pointer to a virtual
// member function holds 1 + the byte offset of its entry in the table. The
// virtual destructor (slot 0) takes the first two entries (complete and
// deleting destructor), so the operation in slot n sits at entry n + 1.
#include <gtest/gtest.h>

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <string>
#include <type_traits>
#include <vector>

#include "plugin/CDirtyRectList.h"
#include "plugin/CFile.h"
#include "plugin/CFont.h"
#include "plugin/CFrameClockTimer.h"
#include "plugin/CImage.h"
#include "plugin/CImageCodec.h"
#include "plugin/CPlugInManager.h"
#include "plugin/CScriptEngine.h"
#include "plugin/CScriptMachine.h"
#include "plugin/CScriptNamespace.h"
#include "plugin/CScriptSymbol.h"
#include "plugin/CUserFunction.h"

namespace {

// One row of a hand-written table. The SLOT macro fills it from the interface's declaration and
// ExpectSlots judges it.
struct Slot {
    const char* name;
    // Counted with the destructor as slot 0, so the first operation of an interface is 1.
    int slot;   // as documented
    // Counted in pointers from the start of the table. It is one more than the slot because the
    // destructor takes two entries. The value -1 can't equal slot + 1 for any listed slot, so an
    // operation that stops being virtual fails its row.
    int entry;  // where the compiler put it; -1 when not virtual
};

// Reads the table position out of the bytes of a member function pointer, without needing an
// object or a call. With 8-byte pointers, the operation in slot 3 has byte offset 32, so the
// pointer holds 33 and (33 - 1) / 8 gives entry 4. With 4-byte pointers it holds 17, and (17 - 1)
// / 4 gives the same 4.
template <class F>
int TableEntry(F member) {
    // The two words of a member function pointer: the encoded offset or code address, and the
    // number of bytes to add to the object pointer before the call. The field order has to stay as
    // it is, since the bytes are copied straight in.
    struct Rep {
        uintptr_t ptr;
        ptrdiff_t adj;
    };
    // A compiler whose member pointers have another size stops here, before the copy below could
    // read past the end of the pointer or miss part of it.
    static_assert(sizeof(F) == sizeof(Rep), "Itanium member function pointer");
    Rep rep;
    // C++ has no cast from a member function pointer to an integer, so the bytes are copied
    // instead.
    memcpy(&rep, &member, sizeof rep);
    // A clear low bit means the word is a plain code address, so the function is not virtual. A
    // non-zero adjustment means the operation belongs to a base class that doesn't start at offset
    // 0; its entry would then be counted in that base's table and not in the one modules see
    // first.
    if ((rep.ptr & 1) == 0 || rep.adj != 0) return -1;
    return static_cast<int>((rep.ptr - 1) / sizeof(void*));
}

// SLOT(n, Result, Name, (Arguments)) for the class C of the enclosing test:
// the cast pins the signature, TableEntry the position.
#define SLOT(n, R, name, args) \
    Slot { #name, n, TableEntry(static_cast<R(C::*) args>(&C::name)) }

// Makes two checks on each row, and both are needed: one compares the compiler's position with the
// documented slot, the other proves that the rows run 1, 2, 3 without a gap. The EXPECT macros
// don't stop the loop, so one run reports all the rows that moved. Only the rows given are looked
// at, so an operation appended to an interface needs a row of its own here.
void ExpectSlots(const char* interfaceName, const std::vector<Slot>& slots) {
    for (size_t i = 0; i < slots.size(); ++i) {
        const Slot& s = slots[i];
        // The row for slot 3 must come out at entry 4. A new operation declared before it would
        // push it to 5.
        EXPECT_EQ(s.slot + 1, s.entry) << interfaceName << "::" << s.name << " should be slot " << s.slot;
        // Row index 0 has to be slot 1. Without this check a forgotten row would go unnoticed,
        // because the remaining rows would still match their entries.
        EXPECT_EQ(static_cast<int>(i) + 1, s.slot) << interfaceName << ": the table skips or repeats a slot";
    }
}

// Slot 0 of each interface.
static_assert(std::has_virtual_destructor<CDirtyRectList>::value, "slot 0");
// The trait proves that the destructor is virtual, not that it is declared first. The position
// follows from ExpectSlots: an operation declared ahead of the destructor would land at entry 0,
// where its row wants at least 2.
static_assert(std::has_virtual_destructor<CFile>::value, "slot 0");
static_assert(std::has_virtual_destructor<CFont>::value, "slot 0");
static_assert(std::has_virtual_destructor<CFrameClockTimer>::value, "slot 0");
static_assert(std::has_virtual_destructor<CImage>::value, "slot 0");
static_assert(std::has_virtual_destructor<CImageCodec>::value, "slot 0");
static_assert(std::has_virtual_destructor<CPlugInManager>::value, "slot 0");
static_assert(std::has_virtual_destructor<CScriptEngine>::value, "slot 0");
static_assert(std::has_virtual_destructor<CScriptMachine>::value, "slot 0");
// CUserFunction and CScriptNamespace have no line in this group. Their tests still require GetName
// at entry 2, which leaves exactly two entries ahead of it.
static_assert(std::has_virtual_destructor<CScriptSymbol>::value, "slot 0");

// An interface object is only the pointer to its table (CFile,
// CFrameClockTimer and CImage carry the engine's fields after it, which
// modules never touch).
static_assert(sizeof(CPlugInManager) == sizeof(void*), "table pointer only");
// A data member added to one of these classes, or a second base class with virtual functions,
// makes the object larger than one pointer and stops the build.
static_assert(sizeof(CDirtyRectList) == sizeof(void*), "table pointer only");
static_assert(sizeof(CScriptEngine) == sizeof(void*), "table pointer only");
static_assert(sizeof(CScriptMachine) == sizeof(void*), "table pointer only");
static_assert(sizeof(CScriptNamespace) == sizeof(void*), "table pointer only");
static_assert(sizeof(CUserFunction) == sizeof(void*), "table pointer only");
static_assert(sizeof(CImageCodec) == sizeof(void*), "table pointer only");
static_assert(sizeof(CFont) == sizeof(void*), "table pointer only");

// The Win32 records that cross the interface.
static_assert(sizeof(OrvRect) == 16 && offsetof(OrvRect, left) == 0 && offsetof(OrvRect, top) == 4 &&
                  offsetof(OrvRect, right) == 8 && offsetof(OrvRect, bottom) == 12,
              "OrvRect is a RECT");
// CImage::GetSize returns this record by value, so its size also affects how the result is passed
// back to the caller.
static_assert(sizeof(OrvSize) == 8 && offsetof(OrvSize, height) == 4, "OrvSize is a SIZE");
// Eight 16-bit fields make 16 bytes. CFile::GetTime is given a pointer to this record, so both
// sides must agree on its extent.
static_assert(sizeof(OrvSystemTime) == 16, "OrvSystemTime is a SYSTEMTIME");
// A handle is as wide as a pointer, 4 or 8 bytes depending on the target, so a fixed 32-bit type
// would fail on a 64-bit build.
static_assert(sizeof(OrvHwnd) == sizeof(void*), "OrvHwnd is an HWND");

TEST(PlugInAbi, CPlugInManager) {
    // SLOT spells out the name C, so each test, or each block within one, has to define it before
    // its rows.
    typedef CPlugInManager C;
    ExpectSlots("CPlugInManager", {
        SLOT(1, CFrameClockTimer*, CreateTimer, ()),
        SLOT(2, void, DestroyTimer, (CFrameClockTimer*)),
        SLOT(3, CFile*, CreateFile, ()),
        SLOT(4, void, DestroyFile, (CFile*)),
        SLOT(5, CImage*, CreateImage, ()),
        SLOT(6, void, DestroyImage, (CImage*)),
        SLOT(7, CFont*, CreateFont, ()),
        SLOT(8, void, DestroyFont, (CFont*)),
        SLOT(9, CDirtyRectList*, GetDirtyRectList, ()),
        SLOT(10, CImage*, GetBackBuffer, ()),
        SLOT(11, CScriptEngine*, GetScriptEngine, ()),
        SLOT(12, CImageCodec*, CreateImageCodec, ()),
        SLOT(13, void, DestroyImageCodec, (CImageCodec*)),
        SLOT(14, void, SetImageCodec, (CImageCodec*)),
        SLOT(15, OrvHwnd, GetWindowHandle, ()),
    });
    // The export handed the manager: a plain function of one pointer.
    static_assert(std::is_same<SetPlugInManagerProc, void(ORV_CDECL*)(CPlugInManager*)>::value,
                  "SetPlugInManager export");
}

// AddRect appears twice, and the cast in SLOT picks the overload by its arguments. If the two
// declarations were swapped, the pointer version would come out at entry 4 instead of 3 and the
// four-number version at 3 instead of 4, so both rows would fail.
TEST(PlugInAbi, CDirtyRectList) {
    typedef CDirtyRectList C;
    ExpectSlots("CDirtyRectList", {
        SLOT(1, void, Clear, ()),
        SLOT(2, void, AddRect, (const OrvRect*)),
        SLOT(3, void, AddRect, (OrvLong, OrvLong, OrvLong, OrvLong)),
        SLOT(4, void, Coalesce, ()),
        SLOT(5, int, GetCount, ()),
        SLOT(6, const OrvRect*, GetRects, ()),
        SLOT(7, int, GetBounds, (OrvRect*)),
    });
}

// Call and GetNamespace take std::string by reference. The rows pin the slot and the type's name,
// but not the layout of the string object that a module passes in.
TEST(PlugInAbi, CScriptEngine) {
    typedef CScriptEngine C;
    ExpectSlots("CScriptEngine", {
        SLOT(1, int, Load, (const char*)),
        SLOT(2, int, Compile, (const char*, int)),
        SLOT(3, int, Unload, ()),
        SLOT(4, int, Call, (const std::string&, const int*, int, int*)),
        SLOT(5, int, GetNamespace, (const std::string&, CScriptNamespace**)),
        SLOT(6, void, Push, (int)),
        SLOT(7, void, Pop, ()),
    });
}

// The three tables start with the same two rows, so GetName and GetType sit at entries 2 and 3
// whichever kind of symbol a pointer leads to. CScriptNamespace::Find depends on that, as it
// returns a plain CScriptSymbol pointer.
TEST(PlugInAbi, CScriptSymbolAndItsKinds) {
    {
        // Each table has its own block so that C can be defined anew for the next interface.
        typedef CScriptSymbol C;
        ExpectSlots("CScriptSymbol", {
            SLOT(1, std::string*, GetName, (std::string*)),
            SLOT(2, int, GetType, ()),
        });
    }
    {
        typedef CUserFunction C;
        ExpectSlots("CUserFunction", {
            SLOT(1, std::string*, GetName, (std::string*)),
            SLOT(2, int, GetType, ()),
            SLOT(3, UserFunctionProc, GetFunction, ()),
        });
    }
    {
        typedef CScriptNamespace C;
        ExpectSlots("CScriptNamespace", {
            SLOT(1, std::string*, GetName, (std::string*)),
            SLOT(2, int, GetType, ()),
            SLOT(3, int, AddFunction, (const std::string&, UserFunctionProc)),
            SLOT(4, int, AddNamespace, (const std::string&, CScriptNamespace**)),
            SLOT(5, CScriptSymbol*, Find, (const std::string&)),
            SLOT(6, CUserFunction*, FindFunction, (const std::string&)),
            SLOT(7, CScriptNamespace*, FindNamespace, (const std::string&)),
        });
    }
    // The rows for GetFunction and AddFunction mention only the typedef and would go on compiling
    // if it changed. This line fixes what it stands for.
    static_assert(std::is_same<UserFunctionProc, int(ORV_CDECL*)(int, CScriptMachine*)>::value, "user function");
}

// When an operation is inserted, the first failing row shows where. A new one ahead of Run moves
// Run from entry 7 to 8 and shifts all the rows after it, while slots 1 to 5 still pass.
TEST(PlugInAbi, CScriptMachine) {
    typedef CScriptMachine C;
    ExpectSlots("CScriptMachine", {
        SLOT(1, void, SetIP, (void*)),
        SLOT(2, void*, GetIP, ()),
        SLOT(3, void, PushFrame, ()),
        SLOT(4, void, PopFrame, ()),
        SLOT(5, void, PushBaseFrame, ()),
        SLOT(6, int, Run, ()),
        SLOT(7, void*, GetSP, ()),
        SLOT(8, int, GetArgInt, (int)),
        SLOT(9, void*, GetArgPointer, (int)),
        SLOT(10, const char*, GetArgString, (int)),
        SLOT(11, void, Push, (int)),
        SLOT(12, void, PushArray, (const int*, int)),
        SLOT(13, void, Pop, ()),
        SLOT(14, int, PopN, (int)),
        SLOT(15, void, SetProgram, (void*)),
        SLOT(16, int, GetResult, ()),
    });
}

// Blend, BlendAdd, BlendSub, BlendGray and Copy have identical signatures, so the cast can't tell
// if two of them trade places; only the entry number can. GetSize, LoadFromStream, LoadFromFile
// and SaveToFile are overloaded, and there the argument list selects which version a row measures.
TEST(PlugInAbi, CImage) {
    typedef CImage C;
    ExpectSlots("CImage", {
        SLOT(1, int, GetPitch, ()),
        SLOT(2, int, GetWidth, ()),
        SLOT(3, int, GetHeight, ()),
        SLOT(4, uint8_t*, GetBits, ()),
        SLOT(5, int, GetBitsPerPixel, ()),
        SLOT(6, int, GetBytesPerPixel, ()),
        SLOT(7, void, GetSize, (int*, int*)),
        SLOT(8, OrvSize, GetSize, ()),
        SLOT(9, int, GetFormat, ()),
        SLOT(10, OrvHandle, GetDeviceContext, ()),
        SLOT(11, void, SetGdiBacked, (bool)),
        SLOT(12, bool, IsGdiBacked, ()),
        SLOT(13, int, Create, (int, int, int)),
        SLOT(14, void, Release, ()),
        SLOT(15, int, LoadFromStream, (CFile*, CImageCodec*)),
        SLOT(16, int, LoadFromStream, (CFile*)),
        SLOT(17, int, LoadFromFile, (const char*, CImageCodec*)),
        SLOT(18, int, LoadFromFile, (const char*)),
        SLOT(19, int, SaveToFile, (const char*, CImageCodec*)),
        SLOT(20, int, SaveToFile, (const char*)),
        SLOT(21, int, Blend, (int, int, const OrvSize*, CImage*, const OrvRect*, const OrvRect*)),
        SLOT(22, int, BlendOpacity, (int, int, const OrvSize*, CImage*, const OrvRect*, int, const OrvRect*)),
        SLOT(23, int, BlendAdd, (int, int, const OrvSize*, CImage*, const OrvRect*, const OrvRect*)),
        SLOT(24, int, BlendSub, (int, int, const OrvSize*, CImage*, const OrvRect*, const OrvRect*)),
        SLOT(25, int, BlendGray, (int, int, const OrvSize*, CImage*, const OrvRect*, const OrvRect*)),
        SLOT(26, int, Mosaic, (const OrvRect*, int)),
        SLOT(27, int, FillRect, (OrvColor, const OrvRect*)),
        SLOT(28, int, FillMask, (OrvColor, CImage*, const OrvRect*, const OrvRect*)),
        SLOT(29, int, FillRectOpacity, (OrvColor, const OrvRect*, int)),
        SLOT(30, int, FillMaskOpacity, (OrvColor, CImage*, const OrvRect*, int, const OrvRect*)),
        SLOT(31, int, FillMaskAdd, (OrvColor, CImage*, const OrvRect*, const OrvRect*)),
        SLOT(32, int, FillRectAdd, (OrvColor, const OrvRect*)),
        SLOT(33, int, FillMaskSub, (OrvColor, CImage*, const OrvRect*, const OrvRect*)),
        SLOT(34, int, FillRectSub, (OrvColor, const OrvRect*)),
        SLOT(35, int, FrameRect, (OrvColor, int, const OrvRect*)),
        SLOT(36, int, SetPixel, (OrvColor, int, int)),
        SLOT(37, int, GetPixel, (OrvColor*, int, int)),
        SLOT(38, int, Copy, (int, int, const OrvSize*, CImage*, const OrvRect*, const OrvRect*)),
    });
}

// LoadFile and Save share a signature. If they were swapped, a module that meant to load would
// save instead and nothing would fail to compile, so their entries, 3 and 5, are what this test
// guards.
TEST(PlugInAbi, CImageCodec) {
    typedef CImageCodec C;
    ExpectSlots("CImageCodec", {
        SLOT(1, int, Load, (CImage*, CFile*)),
        SLOT(2, int, LoadFile, (CImage*, const char*)),
        SLOT(3, CImage*, LoadNew, (const char*)),
        SLOT(4, int, Save, (CImage*, const char*)),
    });
}

// The getters run underline, strike-out, italic, but the setters run italic, underline,
// strike-out. Keep both orders as they are, since making them match would move slots. The casts
// name non-const members, so marking a getter const stops the build even though its slot stays
// put.
TEST(PlugInAbi, CFont) {
    typedef CFont C;
    ExpectSlots("CFont", {
        SLOT(1, int, GetHeight, ()),
        SLOT(2, int, GetQuality, ()),
        SLOT(3, int, GetWeight, ()),
        SLOT(4, bool, GetUnderline, ()),
        SLOT(5, bool, GetStrikeOut, ()),
        SLOT(6, bool, GetItalic, ()),
        SLOT(7, const char*, GetFaceName, ()),
        SLOT(8, void, SetHeight, (int)),
        SLOT(9, void, SetQuality, (int)),
        SLOT(10, void, SetWeight, (int)),
        SLOT(11, void, SetItalic, (bool)),
        SLOT(12, void, SetUnderline, (bool)),
        SLOT(13, void, SetStrikeOut, (bool)),
        SLOT(14, int, SetFaceName, (const char*)),
        SLOT(15, CImage*, RenderSmooth, (const char*)),
        SLOT(16, CImage*, Render, (const char*)),
    });
}

// IsEOF returns int while IsOnDisk returns bool, and the rows keep them apart: a caller that reads
// a whole int from a function returning bool may pick up leftover bits. GetName, in slot 10, has
// the same signature as the three path getters in slots 17 to 19, so only position separates them.
TEST(PlugInAbi, CFile) {
    typedef CFile C;
    ExpectSlots("CFile", {
        SLOT(1, OrvHandle, GetHandle, ()),
        SLOT(2, uint8_t*, GetData, ()),
        SLOT(3, OrvDword, GetSize, ()),
        SLOT(4, OrvDword, GetPosition, ()),
        SLOT(5, int, IsEOF, ()),
        SLOT(6, int, Open, (const char*, OrvDword, OrvDword, OrvDword, OrvDword)),
        SLOT(7, void, Close, ()),
        SLOT(8, int, Read, (void*, OrvDword)),
        SLOT(9, int, Write, (const void*, OrvDword)),
        SLOT(10, const char*, GetName, ()),
        SLOT(11, bool, IsOnDisk, ()),
        SLOT(12, int, Seek, (int32_t, int)),
        SLOT(13, int, OpenRead, (const char*, bool)),
        SLOT(14, int, OpenWrite, (const char*)),
        SLOT(15, int, GetTime, (OrvSystemTime*)),
        SLOT(16, int, WriteValue, (uint32_t, int)),
        SLOT(17, const char*, GetFileName, ()),
        SLOT(18, const char*, GetDirectory, ()),
        SLOT(19, const char*, GetExtension, ()),
        SLOT(20, int, OpenFromArchive, (const char*)),
    });
}

// Reset, Resume and Pause share one signature and must stay at entries 4, 5 and 6; a swap would
// still compile in a module and call the wrong one.
TEST(PlugInAbi, CFrameClockTimer) {
    typedef CFrameClockTimer C;
    ExpectSlots("CFrameClockTimer", {
        SLOT(1, OrvDword, Elapsed, ()),
        SLOT(2, void, SetStart, (int)),
        SLOT(3, void, Reset, ()),
        SLOT(4, void, Resume, ()),
        SLOT(5, void, Pause, ()),
    });
}

}  // namespace
