// The watch over scripts that do not come back: a frame whose main program
// has not reached "suspend", or a host call that has not returned, after a
// few seconds of running (a loop that forgot its suspend freezes the
// window). The watchdog asks, with the place where the script is running,
// whether to end the game; ending it stops the machine (nothing of the
// scripts runs again), not ending it grants the same time again.
//
// Runs are counted in slices of ops (ScriptRunWatch), so the clock is read
// only between slices. Time spent outside the scripts during a run (a native
// function waiting on a box, say) counts at most kMaxGapMs per slice.
#pragma once

#include <stdint.h>

#include <string>

#include "script/runtime/script_machine.h"

struct RunWatchdogHooks {
    // Milliseconds of a monotonic clock (wrapping).
    uint32_t (*now)(void* context);
    // Asks whether to end the game; place is "file(line) : function", or ""
    // when unknown. True ends it.
    bool (*askToEnd)(void* context, uint32_t seconds, const std::string& place);
    void* context;
};

class CRunWatchdog {
public:
    static constexpr uint32_t kLimitMs = 5000;
    static constexpr uint32_t kMaxGapMs = 1000;
    static constexpr uint32_t kSliceOps = 1u << 16;

    // Sets itself as machine's run watch; the destructor removes it.
    CRunWatchdog(CScriptMachineImpl& machine, RunWatchdogHooks hooks, uint32_t limitMs = kLimitMs,
                 uint32_t sliceOps = kSliceOps);
    ~CRunWatchdog();
    CRunWatchdog(const CRunWatchdog&) = delete;
    CRunWatchdog& operator=(const CRunWatchdog&) = delete;

    // A run begins (a frame, a host call): its time counts from now.
    void Arm();
    // Times the user was asked.
    int Asked() const { return m_asked; }

private:
    static bool Check(void* self, uint32_t codeAddress);
    bool Check(uint32_t codeAddress);

    CScriptMachineImpl& m_machine;
    RunWatchdogHooks m_hooks;
    uint32_t m_limitMs;
    uint32_t m_last = 0;
    uint32_t m_spent = 0;
    bool m_asking = false;
    int m_asked = 0;
};
