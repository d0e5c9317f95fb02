/* The script virtual machine as user functions and plug-in modules see it.
 *
 * The order of the virtual operations is part of the binary contract with
 * plug-in modules: never reorder, insert or remove one. Addresses are 32-bit
 * machine addresses (the engine is a 32-bit program). */
#ifndef ORV_PLUGIN_CSCRIPTMACHINE_H
#define ORV_PLUGIN_CSCRIPTMACHINE_H

#include "orv_types.h"

class CScriptMachine {
public:
    /* 0 */ virtual ~CScriptMachine() {}
    /* 1 */ virtual void SetIP(void* address) = 0;
    /* 2 */ virtual void* GetIP() = 0;
    /* Pushes the pair (P, IP): P ends up at SP, IP at SP + 4. */
    /* 3 */ virtual void PushFrame() = 0;
    /* Pops the pair pushed by PushFrame back into P and IP. */
    /* 4 */ virtual void PopFrame() = 0;
    /* Pushes a zero word and points P at it: the outermost frame. */
    /* 5 */ virtual void PushBaseFrame() = 0;
    /* Runs from IP until a suspend (1) or the end of the outermost frame (0). */
    /* 6 */ virtual int Run() = 0;
    /* 7 */ virtual void* GetSP() = 0;
    /* Argument index (0 = leftmost) of the running user function: the word at
     * SP + 4 * index, as an int, a pointer or a NUL-terminated byte string. */
    /* 8 */ virtual int GetArgInt(int index) = 0;
    /* 9 */ virtual void* GetArgPointer(int index) = 0;
    /* 10 */ virtual const char* GetArgString(int index) = 0;
    /* 11 */ virtual void Push(int value) = 0;
    /* Pushes count words so that words[0] ends on top of the stack. */
    /* 12 */ virtual void PushArray(const int* words, int count) = 0;
    /* 13 */ virtual void Pop() = 0;
    /* 14 */ virtual int PopN(int count) = 0;
    /* Sets the program base and IP to the image's first word. */
    /* 15 */ virtual void SetProgram(void* image) = 0;
    /* The value of the last return from the outermost frame. */
    /* 16 */ virtual int GetResult() = 0;
};

#endif
