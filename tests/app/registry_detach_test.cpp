// A detached registry's destructor must not touch the registry list (after
// WinMain the list may already be gone). Kept in an executable of its own:
// the destroyed registry stays listed, so nothing may walk the list later.
#include <gtest/gtest.h>

#include "app/thread_registry.h"

namespace {
struct Service {
    static int destroyed;
    ~Service() { ++destroyed; }
};
int Service::destroyed = 0;
}  // namespace

TEST(CThreadRegistry, DetachedDestructorClearsButLeavesTheList) {
    int base = registry_list::Count();
    auto* registry = new CThreadRegistry<Service>;
    registry->Set(SharedPtr<Service>(new Service));
    EXPECT_EQ(registry_list::Count(), base + 1);
    registry_list::DetachAll();
    EXPECT_TRUE(registry->IsDetached());
    delete registry;
    EXPECT_EQ(Service::destroyed, 1);
    EXPECT_EQ(registry_list::Count(), base + 1);
}
