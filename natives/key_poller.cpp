#include "natives/key_poller.h"

CKeyPoller::CKeyPoller(CInputSystem& input, OrvHwnd window)
    : m_ignoreActivity(false), m_input(input), m_window(window) {}

int CKeyPoller::Update() {
    BeginFrame();
    if (!m_ignoreActivity && !m_input.IsActiveWindow(m_window)) return 1;
    uint8_t* states = Current();
    for (int vk = 0; vk < kKeyCount; ++vk) states[vk] = m_input.IsKeyDown(vk) ? kDown : 0;
    return 0;
}
