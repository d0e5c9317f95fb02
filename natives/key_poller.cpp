#include "natives/key_poller.h"

#include <string.h>

namespace {

// Virtual keys of the modifier keys, in general and per side.
enum {
    kVkShift = 0x10,
    kVkControl = 0x11,
    kVkMenu = 0x12,
    kVkLShift = 0xA0,
    kVkRShift = 0xA1,
    kVkLControl = 0xA2,
    kVkRControl = 0xA3,
    kVkLMenu = 0xA4,
    kVkRMenu = 0xA5
};

// Scan code of the right Shift key.
const int kScanRShift = 0x36;

// A key message names Shift, Ctrl and Alt without their side; the side comes
// from the scan code (Shift) or the extended-key bit (Ctrl, Alt) of lParam.
// -1 for other keys.
int SidedModifier(int vk, intptr_t lParam) {
    const int scan = static_cast<int>((lParam >> 16) & 0xFF);
    const bool extended = ((lParam >> 24) & 1) != 0;
    switch (vk) {
    case kVkShift: return scan == kScanRShift ? kVkRShift : kVkLShift;
    case kVkControl: return extended ? kVkRControl : kVkLControl;
    case kVkMenu: return extended ? kVkRMenu : kVkLMenu;
    default: return -1;
    }
}

}  // namespace

CKeyPoller::CKeyPoller(CInputSystem& input, OrvHwnd window, CMessageHandlerList& handlers)
    : m_ignoreActivity(false), m_input(input), m_window(window), m_handler(*this), m_handlers(handlers) {
    ClearPressed();
    m_handlers.Add(&m_handler);
}

CKeyPoller::~CKeyPoller() { m_handlers.Remove(&m_handler); }

intptr_t CKeyPoller::OnMessage(OrvHwnd, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (message != ORV_WM_KEYDOWN && message != ORV_WM_SYSKEYDOWN) return 0;
    const int vk = static_cast<int>(wParam & 0xFF);
    Press(vk);
    Press(SidedModifier(vk, lParam));
    return 0;
}

void CKeyPoller::Press(int vk) {
    if (InRange(vk)) m_pressed[vk] = true;
}

void CKeyPoller::ClearPressed() { memset(m_pressed, 0, sizeof m_pressed); }

int CKeyPoller::Update() {
    BeginFrame();
    if (!m_ignoreActivity && !m_input.IsActiveWindow(m_window)) {
        ClearPressed();
        return 1;
    }
    uint8_t* states = Current();
    const uint8_t* previous = Previous();
    for (int vk = 0; vk < kKeyCount; ++vk) {
        // A pressed key's message is dispatched after the update that may
        // already have seen the key down: the latch only counts for a key
        // that was up the frame before, so a press is never stretched over
        // two frames.
        const bool quickStroke = m_pressed[vk] && previous[vk] == 0;
        states[vk] = (m_input.IsKeyDown(vk) || quickStroke) ? kDown : 0;
    }
    ClearPressed();
    return 0;
}

void CKeyPoller::Reset() {
    CKeyState::Reset();
    ClearPressed();
}
