/*
 * Checks storage keyed by thread and its cleanup. CThreadRegistry holds a SharedPtr for each
 * thread, CAppRegistry holds an app and an engine pointer in one entry, and running the CProgram
 * exit hooks detaches the registries. Service counts its destructor runs, which shows when a
 * registry gives up its reference. Counts of shared lists are compared with a base taken first, as
 * other entries may exist.
 */
#include <gtest/gtest.h>

#include <thread>

#include "app/app_registry.h"
#include "app/program.h"
#include "app/thread_registry.h"

namespace {

struct Service {
    static int destroyed;
    int id;
    explicit Service(int id) : id(id) {}
    ~Service() { ++destroyed; }
};
int Service::destroyed = 0;

}  // namespace

TEST(CThreadRegistry, FreshThreadGetsAnEmptyPointerAndLeavesAnEntry) {
    CThreadRegistry<Service> registry;
    registry.Set(SharedPtr<Service>(new Service(1)));
    int before = registry.EntryCount();
    bool wasEmpty = false;
    // Get itself adds an entry for a thread that has none, although the pointer is empty. The
    // entry remains after the thread has ended.
    std::thread other([&] { wasEmpty = registry.Get().IsEmpty(); });
    other.join();
    EXPECT_TRUE(wasEmpty);
    EXPECT_EQ(registry.EntryCount(), before + 1);
    EXPECT_EQ(registry.Get()->id, 1);  // this thread's entry is untouched
}

TEST(CThreadRegistry, EachThreadSeesItsOwnEntry) {
    CThreadRegistry<Service> registry;
    registry.Set(SharedPtr<Service>(new Service(1)));
    int seen = 0;
    std::thread other([&] {
        registry.Set(SharedPtr<Service>(new Service(2)));
        seen = registry.Get()->id;
    });
    other.join();
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(registry.Get()->id, 1);
}

TEST(CThreadRegistry, SetReleasesThePreviousAndRemoveAndClearRelease) {
    Service::destroyed = 0;
    CThreadRegistry<Service> registry;
    registry.Set(SharedPtr<Service>(new Service(1)));
    // Replacing the entry drops the last reference to Service 1, so it is destroyed at once.
    SharedPtr<Service> second = registry.SetAndGet(SharedPtr<Service>(new Service(2)));
    EXPECT_EQ(Service::destroyed, 1);
    EXPECT_EQ(second->id, 2);
    // second shares Service 2 with the registry; without this release, removing the entry below
    // would not destroy it.
    second.Release();

    registry.RemoveCurrentThread();
    EXPECT_EQ(Service::destroyed, 2);
    EXPECT_EQ(registry.EntryCount(), 0);
    registry.RemoveCurrentThread();  // no entry: nothing happens

    Service kept(9);
    // false means not owned: kept lives on the stack, so ClearAll must drop the entry without
    // deleting the object.
    registry.Set(SharedPtr<Service>(&kept, false));
    registry.ClearAll();
    EXPECT_EQ(Service::destroyed, 2);  // not owned
    EXPECT_EQ(registry.EntryCount(), 0);
}

TEST(CThreadRegistry, RegistriesJoinTheListAndLeaveIt) {
    int base = registry_list::Count();
    {
        CThreadRegistry<Service> a;
        EXPECT_EQ(registry_list::Count(), base + 1);
    }
    EXPECT_EQ(registry_list::Count(), base);
}

TEST(CProgram, ExitHooksRunInOrderAndDetachRegistries) {
    // Each hook writes through a pointer to the test's local string, so log must be alive when
    // Invoke runs.
    struct Recorder : CExitHook {
        std::string* log;
        char mark;
        Recorder(std::string* log, char mark) : log(log), mark(mark) {}
        void Invoke() override { *log += mark; }
    };
    CThreadRegistry<Service> registry;  // creates the list and its hook first
    std::string log;
    CProgram::AddExitHook(SharedPtr<CExitHook>(new Recorder(&log, 'a')));
    CProgram::AddExitHook(SharedPtr<CExitHook>(new Recorder(&log, 'b')));
    EXPECT_FALSE(registry.IsDetached());
    CProgram::RunExitHooks();
    EXPECT_EQ(log, "ab");
    EXPECT_TRUE(registry.IsDetached());
}

TEST(CAppRegistry, KeyedByThread) {
    CAppRegistry& apps = CAppRegistry::Instance();
    // Made-up addresses are enough, because the test just stores and compares these pointers and
    // does not follow them.
    auto* app = reinterpret_cast<CWindowApp*>(0x1000);
    auto* engine = reinterpret_cast<CEngine*>(0x2000);
    int base = apps.EntryCount();
    EXPECT_EQ(apps.GetWindowApp(), nullptr);
    apps.SetWindowApp(app);
    apps.SetEngine(engine);
    EXPECT_EQ(apps.EntryCount(), base + 1);  // one entry for both
    EXPECT_EQ(apps.GetWindowApp(), app);
    EXPECT_EQ(apps.GetEngine(), engine);

    // Starts non-null, so the null seen later must have come from the other thread's lookup.
    CWindowApp* seenApp = app;
    std::thread other([&] { seenApp = apps.GetWindowApp(); });
    other.join();
    EXPECT_EQ(seenApp, nullptr);

    apps.RemoveEngine(engine);
    EXPECT_EQ(apps.GetEngine(), nullptr);
    EXPECT_EQ(apps.GetWindowApp(), app);
    apps.RemoveWindowApp(app);
    EXPECT_EQ(apps.GetWindowApp(), nullptr);
    // Clearing both pointers removes the entry. Unlike CThreadRegistry's Get, the lookups here and
    // in the other thread added none.
    EXPECT_EQ(apps.EntryCount(), base);
}
