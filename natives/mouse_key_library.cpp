/*
 * Binds the input devices to script functions. Each function checks its argument count, then looks
 * its device up through ActiveNativeServices, and returns 0 when there is none. No device pointer
 * is kept between calls, so the functions can stay registered while the active services change.
 * The two tables pair script names with functions, several of them template instances, and
 * RegisterMouseKeyLibrary adds the tables to their namespaces.
 */
#include "natives/mouse_key_library.h"

#include "natives/keyboard_device.h"
#include "natives/mouse_device.h"
#include "natives/native_args.h"
#include "natives/native_messages.h"
#include "natives/native_services.h"

namespace {

namespace text = native_messages;

// The poller's index among the keyboard device's sources.
const int kPollerSource = 0;

// Null both when no services are active and when the active ones hold no mouse, so callers need
// just one check.
CMouseDevice* ActiveMouse() {
    NativeServices* services = ActiveNativeServices();
    return services != nullptr ? services->mouse : nullptr;
}

CKeyboardDevice* ActiveKeyboard() {
    NativeServices* services = ActiveNativeServices();
    return services != nullptr ? services->keyboard : nullptr;
}

CInputSystem* ActiveInput() {
    NativeServices* services = ActiveNativeServices();
    return services != nullptr ? services->input : nullptr;
}

// ---- Mouse -------------------------------------------------------------------

template <bool (CMouseDevice::*Query)(), const char* Message>
int ORV_CDECL MouseYesNo(int argc, CScriptMachine* machine) {
    // A wrong count gives 0, which the script cannot tell from a plain no.
    if (!CheckArgCount(machine, argc, 0, Message)) return 0;
    CMouseDevice* mouse = ActiveMouse();
    return mouse != nullptr && (mouse->*Query)() ? 1 : 0;
}

// Message is a template argument here and in MouseYesNo, so it has to be an array with linkage,
// such as those of native_messages, and not a string literal. Each pair of member and text becomes
// a function of its own with the plain signature that the tables store.
template <void (CMouseDevice::*Action)(), const char* Message>
int ORV_CDECL MouseAction(int argc, CScriptMachine* machine) {
    if (!CheckArgCount(machine, argc, 0, Message)) return 0;
    CMouseDevice* mouse = ActiveMouse();
    if (mouse != nullptr) (mouse->*Action)();
    return 0;
}

int ORV_CDECL MouseGetWheel(int argc, CScriptMachine* machine) {
    if (!CheckArgCount(machine, argc, 0, text::kMouseGetWheel)) return 0;
    CMouseDevice* mouse = ActiveMouse();
    return mouse != nullptr ? mouse->GetWheel() : 0;
}

// The script passes the addresses of two variables, which receive the position. Without a mouse
// they keep their old values.
int ORV_CDECL MouseGetPos(int argc, CScriptMachine* machine) {
    if (!CheckArgCount(machine, argc, 2, text::kMouseGetPos)) return 0;
    CMouseDevice* mouse = ActiveMouse();
    if (mouse == nullptr) return 0;
    int x = 0;
    int y = 0;
    mouse->GetPos(&x, &y);
    StoreArgInt(machine, 0, x);
    StoreArgInt(machine, 1, y);
    return 0;
}

int ORV_CDECL MouseSetPos(int argc, CScriptMachine* machine) {
    if (!CheckArgCount(machine, argc, 2, text::kMouseSetPos)) return 0;
    CMouseDevice* mouse = ActiveMouse();
    // The arguments are client coordinates; SetPos adds the window's origin itself.
    if (mouse != nullptr) mouse->SetPos(machine->GetArgInt(0), machine->GetArgInt(1));
    return 0;
}

// Asks the input system for the cursor's size, so it works without a mouse device.
int ORV_CDECL MouseGetSize(int argc, CScriptMachine* machine) {
    if (!CheckArgCount(machine, argc, 2, text::kMouseGetSize)) return 0;
    CInputSystem* input = ActiveInput();
    if (input == nullptr) return 0;
    int width = 0;
    int height = 0;
    input->GetCursorSize(&width, &height);
    StoreArgInt(machine, 0, width);
    StoreArgInt(machine, 1, height);
    return 0;
}

// ---- Key ---------------------------------------------------------------------

template <bool (CKeyState::*Query)(int), const char* Message>
int ORV_CDECL KeyYesNo(int argc, CScriptMachine* machine) {
    if (!CheckArgCount(machine, argc, 1, Message)) return 0;
    CKeyboardDevice* keyboard = ActiveKeyboard();
    // The key number needs no check here, because the CKeyState queries answer false outside 0 to
    // 255.
    return keyboard != nullptr && (keyboard->*Query)(machine->GetArgInt(0)) ? 1 : 0;
}

// Clears the logical keys but not the sources. A key still held is therefore down again after the
// next Update, with a new push edge.
int ORV_CDECL KeyReset(int argc, CScriptMachine* machine) {
    if (!CheckArgCount(machine, argc, 0, text::kKeyReset)) return 0;
    CKeyboardDevice* keyboard = ActiveKeyboard();
    if (keyboard != nullptr) keyboard->Reset();
    return 0;
}

int ORV_CDECL KeyRegKey(int argc, CScriptMachine* machine) {
    if (!CheckArgCount(machine, argc, 2, text::kKeyRegKey)) return 0;
    CKeyboardDevice* keyboard = ActiveKeyboard();
    // The arguments are the logical key, then the poller's key code. Source 0 must have been added
    // by then, or RegKey refuses; its refusal is not passed on to the script. Calls add up: (3,
    // 65) and then (3, 66) let either code press logical key 3.
    if (keyboard != nullptr) keyboard->RegKey(machine->GetArgInt(0), kPollerSource, machine->GetArgInt(1));
    return 0;
}

// Nothing ties name to the text inside proc, so a new row has to name the same function in both
// places.
struct NativeFunction {
    const char* name;
    UserFunctionProc proc;
};

// Registration order is the order of these tables.
const NativeFunction kMouseFunctions[] = {
    {"GetLButton", MouseYesNo<&CMouseDevice::GetLButton, text::kMouseGetLButton>},
    {"GetRButton", MouseYesNo<&CMouseDevice::GetRButton, text::kMouseGetRButton>},
    {"IsPushUpLButton", MouseYesNo<&CMouseDevice::IsPushUpLButton, text::kMouseIsPushUpLButton>},
    {"IsPushUpRButton", MouseYesNo<&CMouseDevice::IsPushUpRButton, text::kMouseIsPushUpRButton>},
    {"IsPushLButton", MouseYesNo<&CMouseDevice::IsPushLButton, text::kMouseIsPushLButton>},
    {"IsPushRButton", MouseYesNo<&CMouseDevice::IsPushRButton, text::kMouseIsPushRButton>},
    {"GetWheel", MouseGetWheel},
    {"Reset", MouseAction<&CMouseDevice::Reset, text::kMouseReset>},
    {"GetPos", MouseGetPos},
    {"SetPos", MouseSetPos},
    {"Update", MouseAction<&CMouseDevice::Update, text::kMouseUpdate>},
    {"GetSize", MouseGetSize},
    {"IsUpWheel", MouseYesNo<&CMouseDevice::IsUpWheel, text::kMouseIsUpWheel>},
    {"IsDownWheel", MouseYesNo<&CMouseDevice::IsDownWheel, text::kMouseIsDownWheel>},
};

const NativeFunction kKeyFunctions[] = {
    {"GetKey", KeyYesNo<&CKeyState::GetKey, text::kKeyGetKey>},
    {"IsPushKey", KeyYesNo<&CKeyState::IsPushKey, text::kKeyIsPushKey>},
    {"IsPushUpKey", KeyYesNo<&CKeyState::IsPushUpKey, text::kKeyIsPushUpKey>},
    {"Reset", KeyReset},
    {"RegKey", KeyRegKey},
};

// N is deduced from the table, so a new row is registered without a count to keep in step.
template <size_t N>
void RegisterNamespace(CScriptEngine& engine, const char* name, const NativeFunction (&functions)[N]) {
    CScriptNamespace* ns = nullptr;
    engine.GetNamespace(name, &ns);
    // Without a namespace the whole table is skipped silently; the other table is still tried.
    if (ns == nullptr) return;
    for (const NativeFunction& f : functions) ns->AddFunction(f.name, f.proc);
}

}  // namespace

void RegisterMouseKeyLibrary(CScriptEngine& engine) {
    RegisterNamespace(engine, "Mouse", kMouseFunctions);
    RegisterNamespace(engine, "Key", kKeyFunctions);
}
