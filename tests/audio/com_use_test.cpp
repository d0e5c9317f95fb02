// The per-thread COM use count and the interface holder: COM is initialised
// once per thread before the first object and uninitialised after the last,
// however objects come and go; failures leave the count as it was. On
// Windows the same against the real COM.
#include <gtest/gtest.h>

#include <thread>

#include "app/com_use.h"
#include "platform/os.h"

#if defined(_WIN32)
#include <windows.h>
#include <objbase.h>
#endif

namespace {

const OrvGuid kSomeClass = {0x11111111, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 8}};
const OrvGuid kSomeInterface = {0x44444444, 0x5555, 0x6666, {8, 7, 6, 5, 4, 3, 2, 1}};

// Counts calls; initialisation and creation fail on request.
class FakeComRuntime : public CComRuntime {
public:
    int32_t Initialize() override {
        ++initializes;
        return initializeResult;
    }
    void Uninitialize() override { ++uninitializes; }
    int32_t CreateInstance(const OrvGuid&, const OrvGuid&, void** out) override {
        if (createFails) {
            *out = nullptr;
            return (int32_t)0x80040154;
        }
        ++live;
        *out = &live;
        return 0;
    }
    void Release(void* object) override {
        EXPECT_EQ(&live, object);
        --live;
    }

    int initializes = 0;
    int uninitializes = 0;
    int live = 0;
    int32_t initializeResult = 0;
    bool createFails = false;
};

TEST(ComUseTest, TwoObjectsOnOneThreadInitialiseOnceAndUninitialiseOnce) {
    FakeComRuntime runtime;
    CComUseCount uses(runtime);
    {
        CComHolder a(uses), b(uses);
        EXPECT_EQ(0, a.CreateInstance(kSomeClass, kSomeInterface));
        EXPECT_EQ(0, b.CreateInstance(kSomeClass, kSomeInterface));
        EXPECT_EQ(2, uses.CurrentCount());
        EXPECT_EQ(1, runtime.initializes);
        a.Release();
        EXPECT_EQ(0, runtime.uninitializes);
        EXPECT_EQ(1, runtime.live);
    }
    EXPECT_EQ(1, runtime.uninitializes);
    EXPECT_EQ(0, runtime.live);
    EXPECT_EQ(0, uses.CurrentCount());
    // The next first use initialises again.
    CComHolder c(uses);
    EXPECT_EQ(0, c.CreateInstance(kSomeClass, kSomeInterface));
    EXPECT_EQ(2, runtime.initializes);
}

TEST(ComUseTest, LeaveWithoutEnterReturnsOneAndChangesNothing) {
    FakeComRuntime runtime;
    CComUseCount uses(runtime);
    EXPECT_EQ(1, uses.Leave());
    EXPECT_EQ(0, uses.Enter());
    EXPECT_EQ(0, uses.Leave());
    EXPECT_EQ(1, uses.Leave());  // back at 0: not below
    EXPECT_EQ(1, runtime.initializes);
    EXPECT_EQ(1, runtime.uninitializes);
}

TEST(ComUseTest, AFailedCreationLeavesTheHolderEmptyAndTheCountAsItWas) {
    FakeComRuntime runtime;
    CComUseCount uses(runtime);
    CComHolder keeper(uses);
    ASSERT_EQ(0, keeper.CreateInstance(kSomeClass, kSomeInterface));
    runtime.createFails = true;
    CComHolder holder(uses);
    EXPECT_EQ(1, holder.CreateInstance(kSomeClass, kSomeInterface));
    EXPECT_TRUE(holder.IsEmpty());
    EXPECT_EQ(1, uses.CurrentCount());
    // Replacing a held object by one that cannot be made empties the holder
    // and gives its use back.
    EXPECT_EQ(1, keeper.CreateInstance(kSomeClass, kSomeInterface));
    EXPECT_TRUE(keeper.IsEmpty());
    EXPECT_EQ(0, runtime.live);
    EXPECT_EQ(0, uses.CurrentCount());
    EXPECT_EQ(1, runtime.uninitializes);
}

TEST(ComUseTest, AnEmptyHolderNeverGivesBackAnotherObjectsUse) {
    FakeComRuntime runtime;
    CComUseCount uses(runtime);
    CComHolder keeper(uses);
    ASSERT_EQ(0, keeper.CreateInstance(kSomeClass, kSomeInterface));
    {
        CComHolder empty(uses);
        empty.Release();
    }
    EXPECT_EQ(1, uses.CurrentCount());
    EXPECT_EQ(0, runtime.uninitializes);
}

TEST(ComUseTest, AFailedInitialisationIsReportedAndNotCounted) {
    FakeComRuntime runtime;
    runtime.initializeResult = (int32_t)0x80010106;  // RPC_E_CHANGED_MODE
    CComUseCount uses(runtime);
    EXPECT_EQ(1, uses.Enter());
    EXPECT_EQ(0, uses.CurrentCount());
    EXPECT_EQ(1, uses.Leave());
    EXPECT_EQ(0, runtime.uninitializes);
    // An object may still be made; its holder gives back no use it did not get.
    {
        CComHolder holder(uses);
        EXPECT_EQ(0, holder.CreateInstance(kSomeClass, kSomeInterface));
    }
    EXPECT_EQ(0, runtime.uninitializes);
    EXPECT_EQ(0, runtime.live);
    // S_FALSE (initialised by someone else already) is a success that needs
    // its own uninitialisation.
    runtime.initializeResult = 1;
    EXPECT_EQ(0, uses.Enter());
    EXPECT_EQ(0, uses.Leave());
    EXPECT_EQ(1, runtime.uninitializes);
}

TEST(ComUseTest, EachThreadHasItsOwnCount) {
    FakeComRuntime runtime;
    CComUseCount uses(runtime);
    ASSERT_EQ(0, uses.Enter());
    int otherCount = -1;
    std::thread other([&] {
        EXPECT_EQ(1, uses.Leave());  // this thread has no count
        EXPECT_EQ(0, uses.Enter());
        otherCount = uses.CurrentCount();
        EXPECT_EQ(0, uses.Leave());
    });
    other.join();
    EXPECT_EQ(1, otherCount);
    EXPECT_EQ(2, runtime.initializes);
    EXPECT_EQ(1, runtime.uninitializes);
    EXPECT_EQ(1, uses.CurrentCount());
    EXPECT_EQ(0, uses.Leave());
}

#if defined(_WIN32)
// Against the real COM: while the count is up, CoInitialize reports COM as
// already initialised (S_FALSE); after the last Leave it is not.
TEST(ComUseTest, TheRealCountInitialisesAndUninitialisesTheThread) {
    std::thread worker([] {
        ASSERT_EQ(0, EnterCom());
        ASSERT_EQ(0, EnterCom());
        HRESULT inside = CoInitialize(nullptr);
        if (SUCCEEDED(inside)) CoUninitialize();
        EXPECT_EQ(S_FALSE, inside);
        EXPECT_EQ(0, LeaveCom());
        inside = CoInitialize(nullptr);
        if (SUCCEEDED(inside)) CoUninitialize();
        EXPECT_EQ(S_FALSE, inside);
        EXPECT_EQ(0, LeaveCom());
        HRESULT after = CoInitialize(nullptr);
        if (SUCCEEDED(after)) CoUninitialize();
        EXPECT_EQ(S_OK, after);
        EXPECT_EQ(1, LeaveCom());
    });
    worker.join();
}
#endif

}  // namespace
