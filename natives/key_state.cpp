/*
 * Keeps two arrays of key states and swaps their roles each frame; pushes and releases are found
 * by comparing the two.
 */
#include "natives/key_state.h"

#include <string.h>

CKeyState::CKeyState() : m_current(0) { memset(m_states, 0, sizeof m_states); }

CKeyState::~CKeyState() {}

bool CKeyState::GetKey(int key) { return InRange(key) && Current()[key] != 0; }

bool CKeyState::IsPushKey(int key) { return InRange(key) && Current()[key] != 0 && Previous()[key] == 0; }

bool CKeyState::IsPushUpKey(int key) { return InRange(key) && Previous()[key] != 0 && Current()[key] == 0; }

uint8_t* CKeyState::GetBuffer() { return Current(); }

void CKeyState::Reset() { memset(m_states, 0, sizeof m_states); }

void CKeyState::BeginFrame() {
    // Flips 0 and 1: the array that was current becomes Previous() untouched, and only the other
    // one is cleared.
    m_current ^= 1;
    memset(Current(), 0, kKeyCount);
}
