/*
 * Turns window messages into mouse state per frame. OnMessage, reached through m_handler, writes
 * only the raw and pressed fields; Update moves them into the current fields, which the getters
 * read. The previous fields hold the outcome of the Update before, so a push or push-up query
 * gives the same answer however often it is asked, until the next Update or Reset.
 */
#include "natives/mouse_device.h"

CMouseDevice::CMouseDevice(CInputSystem& input, OrvHwnd window, CMessageHandlerList& handlers)
    : m_handler(*this),
      m_rawRight(false),
      m_rawLeft(false),
      m_releaseOutside(false),
      m_rawWheel(0),
      m_window(window),
      m_prevRight(false),
      m_prevLeft(false),
      m_curRight(false),
      m_curLeft(false),
      m_buttons(0),
      m_wheel(0),
      m_x(0),
      m_y(0),
      m_pressedRight(false),
      m_pressedLeft(false),
      m_input(input),
      m_handlers(handlers) {
    m_handlers.Add(&m_handler);
}

// The list was given the address of a member, so it has to be taken out before m_handler is gone.
CMouseDevice::~CMouseDevice() { m_handlers.Remove(&m_handler); }

intptr_t CMouseDevice::OnMessage(OrvHwnd, uint32_t message, uintptr_t wParam, intptr_t) {
    switch (message) {
    case ORV_WM_MOUSEMOVE:
        // A move carries the buttons held at that moment, which corrects the raw state when an up
        // message never arrived. It sets no pressed latch.
        m_rawLeft = (wParam & 1) != 0;   // MK_LBUTTON
        m_rawRight = (wParam & 2) != 0;  // MK_RBUTTON
        break;
    case ORV_WM_LBUTTONDOWN: m_rawLeft = m_pressedLeft = true; break;
    case ORV_WM_LBUTTONUP: m_rawLeft = false; break;
    case ORV_WM_RBUTTONDOWN: m_rawRight = m_pressedRight = true; break;
    case ORV_WM_RBUTTONUP: m_rawRight = false; break;
    // The delta is the signed high word of wParam: 0xFF88 there becomes -120, one notch down.
    case ORV_WM_MOUSEWHEEL:
        // The last wheel message of a frame wins; deltas are not summed.
        m_rawWheel = static_cast<int16_t>(static_cast<uint16_t>((wParam >> 16) & 0xFFFF));
        break;
    default: break;
    }
    return 0;
}

int CMouseDevice::SetPos(int x, int y) {
    // Stored at once, so GetPos already agrees before the next Update reads the cursor back.
    m_x = x;
    m_y = y;
    int originX = 0;
    int originY = 0;
    m_input.ClientOrigin(m_window, &originX, &originY);
    // With the client origin at (100, 50), the point (10, 20) goes to (110, 70) on the screen.
    m_input.SetCursorPos(originX + x, originY + y);
    return 0;
}

int CMouseDevice::GetPos(int* x, int* y) {
    if (x != nullptr) *x = m_x;
    if (y != nullptr) *y = m_y;
    return 0;
}

bool CMouseDevice::GetLButton() { return m_curLeft; }

bool CMouseDevice::GetRButton() { return m_curRight; }

void CMouseDevice::GetButtons(bool* left, bool* right) {
    if (left != nullptr) *left = m_curLeft;
    if (right != nullptr) *right = m_curRight;
}

void CMouseDevice::GetState(int* x, int* y, int* buttons) {
    GetPos(x, y);
    if (buttons != nullptr) *buttons = m_buttons;
}

bool CMouseDevice::IsPushLButton() { return !m_prevLeft && m_curLeft; }

bool CMouseDevice::IsPushRButton() { return !m_prevRight && m_curRight; }

bool CMouseDevice::IsPushUpLButton() { return m_prevLeft && !m_curLeft; }

bool CMouseDevice::IsPushUpRButton() { return m_prevRight && !m_curRight; }

bool CMouseDevice::GetReleaseOutside() { return m_releaseOutside; }

void CMouseDevice::SetReleaseOutside(bool releaseOutside) { m_releaseOutside = releaseOutside; }

// Clearing the previous states as well means no push-up edge follows. A button still held counts
// as up until another message reports it, and then gives a new push edge.
void CMouseDevice::Reset() {
    m_prevLeft = m_prevRight = false;
    m_curLeft = m_curRight = false;
    m_buttons = 0;
    m_wheel = 0;
    m_rawWheel = 0;
    m_rawLeft = m_rawRight = false;
    m_pressedLeft = m_pressedRight = false;
}

// A delta between -120 and 120 is neither up nor down, though GetWheel still returns it.
bool CMouseDevice::IsUpWheel() { return m_wheel >= kWheelDelta; }

bool CMouseDevice::IsDownWheel() { return m_wheel <= -kWheelDelta; }

int CMouseDevice::GetWheel() { return m_wheel; }

void CMouseDevice::Update() {
    // Has to come before the current fields are rewritten below, or no edge would ever show.
    m_prevLeft = m_curLeft;
    m_prevRight = m_curRight;
    m_wheel = m_rawWheel;
    // Cleared after the copy, so a frame without a wheel message reads 0.
    m_rawWheel = 0;

    int cursorX = 0;
    int cursorY = 0;
    int originX = 0;
    int originY = 0;
    m_input.GetCursorPos(&cursorX, &cursorY);
    m_input.ClientOrigin(m_window, &originX, &originY);
    m_x = cursorX - originX;
    m_y = cursorY - originY;

    if (m_releaseOutside) {
        // Only the right and bottom edges count: a cursor above or left of
        // the client area is still inside.
        int clientX = cursorX;
        int clientY = cursorY;
        int width = 0;
        int height = 0;
        m_input.ScreenToClient(m_window, &clientX, &clientY);
        m_input.GetClientSize(m_window, &width, &height);
        // A width of 640 covers x from 0 to 639, so 640 is already outside.
        if (clientY >= height || clientX >= width) {
            // Dropping the latch too hides a click made out there. A button that was down now
            // reads as up, which gives a push-up edge.
            m_rawLeft = m_rawRight = false;
            m_pressedLeft = m_pressedRight = false;
        }
    }

    // A button pressed since the last update counts as down for this frame
    // even if it is already up again.
    const bool left = m_rawLeft || m_pressedLeft;
    const bool right = m_rawRight || m_pressedRight;
    m_pressedLeft = m_pressedRight = false;
    // Left alone gives 1, right alone 2, both 3.
    m_buttons = (left ? kLeftBit : 0) + (right ? kRightBit : 0);
    m_curLeft = (m_buttons & kLeftBit) != 0;
    m_curRight = (m_buttons & kRightBit) != 0;
}
