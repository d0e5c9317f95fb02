// The engine's input devices as the native script libraries reach them. The
// engine makes its services active while it exists and clears them before it
// destroys the devices; with none active the native functions do nothing and
// return 0.
#pragma once

class CMouseDevice;
class CKeyboardDevice;
class CInputSystem;

struct NativeServices {
    CMouseDevice* mouse;
    CKeyboardDevice* keyboard;
    CInputSystem* input;
};

// Null when no engine runs.
NativeServices* ActiveNativeServices();
// services may be null (the engine is going away).
void SetActiveNativeServices(NativeServices* services);
