#include "script/runtime/run_watchdog.h"

CRunWatchdog::CRunWatchdog(CScriptMachineImpl& machine, RunWatchdogHooks hooks, uint32_t limitMs, uint32_t sliceOps)
    : m_machine(machine), m_hooks(hooks), m_limitMs(limitMs) {
    const ScriptRunWatch watch{&CRunWatchdog::Check, this, sliceOps};
    m_machine.SetRunWatch(&watch);
    Arm();
}

CRunWatchdog::~CRunWatchdog() { m_machine.SetRunWatch(nullptr); }

void CRunWatchdog::Arm() {
    m_last = m_hooks.now(m_hooks.context);
    m_spent = 0;
}

bool CRunWatchdog::Check(void* self, uint32_t codeAddress) { return static_cast<CRunWatchdog*>(self)->Check(codeAddress); }

bool CRunWatchdog::Check(uint32_t codeAddress) {
    const uint32_t now = m_hooks.now(m_hooks.context);
    const uint32_t gap = now - m_last;
    m_last = now;
    m_spent += gap < kMaxGapMs ? gap : kMaxGapMs;
    // A script run from inside the question (a window message) is not asked
    // about again.
    if (m_spent < m_limitMs || m_asking) return false;
    std::string place;
    m_machine.DescribeAddress(codeAddress, &place);
    m_asking = true;
    ++m_asked;
    const bool end = m_hooks.askToEnd(m_hooks.context, (m_spent + 500) / 1000, place);
    m_asking = false;
    // The time the question was up does not count.
    Arm();
    return end;
}
