// CWaveOutputDirectSound: the engine's sound output on a DirectSound device.
// It owns the primary buffer and its format, hands out secondary-buffer
// wrappers (or the null buffer while the device is not ready), and, as a
// handler of the main window's messages, restores every listed sound when
// the application is activated again.
#pragma once

#include "app/message_handler.h"
#include "audio/wave_output.h"

class CDirectSound;
class CMessageHandlerList;

class CWaveOutputDirectSound : public CWaveOutput, public CMessageHandler {
public:
    static const uint32_t kWmActivateApp = 0x1C;

    // device: not owned, outlives the output. handlers: the main window's
    // handler list the output joins for its lifetime (none when null).
    CWaveOutputDirectSound(CDirectSound* device, CMessageHandlerList* handlers);
    ~CWaveOutputDirectSound() override;

    // 0: the format is set (or was already); 1: the priority level was
    // refused; 2: the primary buffer refused the format; 3: the device is not
    // ready.
    int SetPrimaryFormat(int rateIndex, int bitsIndex, int stereo) override;
    SharedPtr<CDirectSoundBuffer> NewBufferWrapper() override;
    CDirectSoundBuffer* GetPrimaryBuffer() override;

    // WM_ACTIVATEAPP with a non-zero wParam restores the sounds; the message
    // is never consumed.
    intptr_t OnMessage(OrvHwnd hwnd, uint32_t message, uintptr_t wParam, intptr_t lParam) override;

    // The primary-format code (channels + 2 x (bits + 2 x rate)), -1 before
    // the first format was set.
    int GetPrimaryFormatCode() const { return m_formatCode; }

    // The PCM format SetPrimaryFormat asks for.
    static OrvWaveFormat PrimaryFormat(int rateIndex, int bitsIndex, int stereo);

private:
    CDirectSound* m_device;
    CMessageHandlerList* m_handlers;
    CDirectSoundPrimaryBuffer m_primary;
    int m_formatCode;
};
