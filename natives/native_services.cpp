/*
 * Holds the one pointer to the active services, without owning them.
 */
#include "natives/native_services.h"

namespace {

NativeServices* g_active = nullptr;

}  // namespace

NativeServices* ActiveNativeServices() { return g_active; }

void SetActiveNativeServices(NativeServices* services) { g_active = services; }
