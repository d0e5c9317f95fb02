// CSoundBackend: where the sound manager gets its device and output from.
// The engine's backend is DirectSound on the main window; tests give the
// manager an output of their own.
#pragma once

#include "plugin/orv_types.h"

class CDirectSound;
class CMessageHandlerList;
class CWaveOutput;

class CSoundBackend {
public:
    virtual ~CSoundBackend() {}
    // Whether real sounds can be made at all (otherwise the manager hands
    // out null sounds).
    virtual bool IsAvailable() = 0;
    // The device (null for backends without one); owned by the caller.
    virtual CDirectSound* CreateDevice() = 0;
    // The output on that device; owned by the caller, destroyed before the
    // device.
    virtual CWaveOutput* CreateOutput(CDirectSound* device) = 0;
};

class CDirectSoundBackend : public CSoundBackend {
public:
    // window: the main window. handlers: its handler list, which the output
    // joins (may be null).
    CDirectSoundBackend(OrvHwnd window, CMessageHandlerList* handlers) : m_window(window), m_handlers(handlers) {}

    bool IsAvailable() override;
    CDirectSound* CreateDevice() override;
    CWaveOutput* CreateOutput(CDirectSound* device) override;

private:
    OrvHwnd m_window;
    CMessageHandlerList* m_handlers;
};
