/*
 * Merges the keys of several sources into one set of logical keys, which Update rebuilds from
 * nothing each time.
 */
#include "natives/keyboard_device.h"

CKeyboardDevice::CKeyboardDevice() {}

CKeyboardDevice::~CKeyboardDevice() {}

int CKeyboardDevice::AddSource(SharedPtr<CKeyState> source) {
    if (!source) return -1;
    m_sources.push_back(source);
    return static_cast<int>(m_sources.size()) - 1;
}

bool CKeyboardDevice::RegKey(int logical, int source, int code) {
    if (logical < 0 || logical >= kLogicalKeyCount) return false;
    // Update indexes m_sources with this value unchecked, so a source has to be added before keys
    // are mapped to it.
    if (source < 0 || source >= GetSourceCount()) return false;
    if (!InRange(code)) return false;
    m_mappings[logical].push_back(Mapping{source, code});
    return true;
}

int CKeyboardDevice::Update() {
    int result = 0;
    // Sources go first, so that GetKey below reads their new states. A nonzero result does not
    // keep the later ones from updating.
    for (const SharedPtr<CKeyState>& source : m_sources) result |= source->Update();

    BeginFrame();
    uint8_t* states = Current();
    for (int logical = 0; logical < kLogicalKeyCount; ++logical) {
        for (const Mapping& mapping : m_mappings[logical]) {
            if (!m_sources[mapping.source]->GetKey(mapping.code)) continue;
            states[logical] = kDown;
            break;
        }
    }
    return result;
}

void CKeyboardDevice::Reset() {
    CKeyState::Reset();
    m_current = 0;
}
