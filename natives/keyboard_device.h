// CKeyboardDevice: the 64 logical keys of the scripts. Each logical key is
// mapped (Key::RegKey) to keys of one or more sources; it is down when any of
// its mapped keys is down. Its states 64 to 255 stay 0.
#pragma once

#include <vector>

#include "app/shared_ptr.h"
#include "natives/key_state.h"

class CKeyboardDevice : public CKeyState {
public:
    enum { kLogicalKeyCount = 64 };
    // State of a down logical key.
    enum { kDown = 255 };

    CKeyboardDevice();
    ~CKeyboardDevice() override;

    // Updates every source in order, then recomputes the logical keys. The
    // result is the bitwise or of the sources' results.
    int Update() override;
    // Also makes array 0 the current one.
    void Reset() override;

    // Appends a source; its index is its position, from 0. An empty pointer
    // is refused (-1); otherwise the new index.
    int AddSource(SharedPtr<CKeyState> source);
    // Maps a logical key (0 to 63) to key code (0 to 255) of an existing
    // source. Mappings are never removed. A mapping outside those ranges is
    // ignored (false).
    bool RegKey(int logical, int source, int code);

    int GetSourceCount() const { return static_cast<int>(m_sources.size()); }

private:
    struct Mapping {
        int source;
        int code;
    };

    std::vector<Mapping> m_mappings[kLogicalKeyCount];
    std::vector<SharedPtr<CKeyState>> m_sources;
};
