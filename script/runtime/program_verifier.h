// The check a loaded program passes before it runs: everything its image
// states about where code and data lie must hold, so that the machine never
// decodes or jumps outside the code and no instruction names a global
// outside the data.
#pragma once

#include <string>

#include "script/runtime/program_image.h"

// Follows the code from every place it can be entered (the start of the
// image and each script function) along every jump, call and fall-through,
// and checks each instruction it reaches:
//  - it is one of the instruction set and lies wholly inside the code;
//  - jump and call targets are word-aligned offsets inside the code, and
//    code that can go on to the next instruction does not end there;
//  - SC_Call passes whole words (n a multiple of 4, at least the saved pair);
//  - SC_LoadG and SC_LoadGM name addresses inside the data area;
//  - SC_CallUF names a NativeCell of the program's references, with 4 bytes
//    per argument.
// Script functions must start inside the code, word-aligned. What the
// program computes at run time (pointers, return addresses on the stack) is
// not checked here. False with the reason (English) in error when a check
// fails.
bool VerifyProgram(const ProgramImage& image, const ProgramSymbols& symbols, std::string& error);
