/*
 * Checks argument counts and stores results in script variables for the native functions.
 */
#include "natives/native_args.h"

#include <stdint.h>
#include <string.h>

#include "script/runtime/script_machine.h"

bool CheckArgCount(CScriptMachine* machine, int argc, int expected, const char* message) {
    if (argc == expected) return true;
    ShowNativeCallWarning(machine, message);
    return false;
}

void StoreArgInt(CScriptMachine* machine, int index, int value) {
    void* target = machine->GetArgPointer(index);
    if (target == nullptr) return;
    // Script variables are 32-bit words with no alignment promise.
    const int32_t word = value;
    // Copying bytes works at any address, where a plain int store would need an aligned one.
    memcpy(target, &word, sizeof word);
}
