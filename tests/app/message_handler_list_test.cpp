// The window's handler list: dispatch order, the first nonzero result, the
// default procedure, and handlers that change the list while it dispatches.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/message_handler_list.h"

namespace {

std::vector<std::string> g_calls;

// Logs its name and answers result, after running an optional action.
class Handler : public CMessageHandler {
public:
    Handler(std::string name, intptr_t result, std::function<void()> action = nullptr)
        : m_name(std::move(name)), m_result(result), m_action(std::move(action)) {}
    intptr_t OnMessage(OrvHwnd, uint32_t, uintptr_t, intptr_t) override {
        g_calls.push_back(m_name);
        if (m_action) m_action();
        return m_result;
    }
    void SetAction(std::function<void()> action) { m_action = std::move(action); }

private:
    std::string m_name;
    intptr_t m_result;
    std::function<void()> m_action;
};

OrvHwnd const kWindow = reinterpret_cast<OrvHwnd>(0x1234);
int g_defaultCalls = 0;
uint32_t g_defaultMessage = 0;

intptr_t DefaultProc(OrvHwnd hwnd, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    ++g_defaultCalls;
    g_defaultMessage = message;
    EXPECT_EQ(kWindow, hwnd);
    return static_cast<intptr_t>(wParam) + lParam;
}

class HandlerListTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_calls.clear();
        g_defaultCalls = 0;
    }
    intptr_t Send(uint32_t message = 0x10, uintptr_t wParam = 1, intptr_t lParam = 2) {
        return list.Dispatch(kWindow, message, wParam, lParam, DefaultProc);
    }
    std::vector<std::string> Calls() {
        std::vector<std::string> calls;
        calls.swap(g_calls);
        return calls;
    }

    CMessageHandlerList list;
};

typedef std::vector<std::string> Names;

TEST_F(HandlerListTest, RegistrationOrderFirstNonzeroWinsAndNobodyElseSeesIt) {
    Handler a("a", 0), b("b", 7), c("c", 9);
    list.Add(&a);
    list.Add(&b);
    list.Add(&c);
    EXPECT_EQ(7, Send());
    EXPECT_EQ(Names({"a", "b"}), Calls());
    EXPECT_EQ(0, g_defaultCalls);
}

TEST_F(HandlerListTest, UnhandledMessagesGoToTheDefaultProcedure) {
    Handler a("a", 0), b("b", 0);
    list.Add(&a);
    list.Add(&b);
    EXPECT_EQ(30 + 12, Send(0x201, 30, 12));
    EXPECT_EQ(Names({"a", "b"}), Calls());
    EXPECT_EQ(1, g_defaultCalls);
    EXPECT_EQ(0x201u, g_defaultMessage);
    EXPECT_EQ(0, list.Dispatch(kWindow, 0x10, 5, 5, nullptr)) << "no default procedure";

    CMessageHandlerList empty;
    EXPECT_EQ(3, empty.Dispatch(kWindow, 1, 1, 2, DefaultProc));
}

TEST_F(HandlerListTest, RemoveTakesEveryCopyAndIgnoresStrangers) {
    Handler a("a", 0), b("b", 0), stranger("x", 0);
    list.Add(&a);
    list.Add(&b);
    list.Add(&a);
    list.Add(nullptr);
    EXPECT_EQ(3, list.GetCount());
    list.Remove(&stranger);
    list.Remove(nullptr);
    EXPECT_EQ(3, list.GetCount());
    Send();
    EXPECT_EQ(Names({"a", "b", "a"}), Calls());
    list.Remove(&a);
    EXPECT_EQ(1, list.GetCount());
    Send();
    EXPECT_EQ(Names({"b"}), Calls());
}

TEST_F(HandlerListTest, HandlersRemovingThemselvesOrOthersDuringDispatch) {
    Handler a("a", 0), b("b", 0), c("c", 0), d("d", 0);
    a.SetAction([&] { list.Remove(&c); });  // a later one: never called now
    b.SetAction([&] { list.Remove(&b); });  // itself
    d.SetAction([&] { list.Remove(&a); });  // an earlier one
    list.Add(&a);
    list.Add(&b);
    list.Add(&c);
    list.Add(&d);
    Send();
    EXPECT_EQ(Names({"a", "b", "d"}), Calls());
    EXPECT_EQ(1, list.GetCount());
    Send();
    EXPECT_EQ(Names({"d"}), Calls());
}

// Removes and deletes itself on its first message, touching nothing of itself
// afterwards.
class SelfDeleting : public CMessageHandler {
public:
    explicit SelfDeleting(CMessageHandlerList& list) : m_list(list) {}
    intptr_t OnMessage(OrvHwnd, uint32_t, uintptr_t, intptr_t) override {
        g_calls.push_back("once");
        m_list.Remove(this);
        delete this;
        return 0;
    }

private:
    CMessageHandlerList& m_list;
};

TEST_F(HandlerListTest, AHandlerMayDeleteItselfAfterRemovingItself) {
    Handler before("before", 0), after("after", 0);
    list.Add(&before);
    list.Add(new SelfDeleting(list));
    list.Add(&after);
    Send();
    Send();  // ASan reports any use of the deleted handler's entry
    EXPECT_EQ(Names({"before", "once", "after", "before", "after"}), Calls());
    EXPECT_EQ(2, list.GetCount());
}

TEST_F(HandlerListTest, NestedDispatchWithRemovalKeepsTheOuterWalkIntact) {
    Handler a("a", 0), b("b", 0), c("c", 0), d("d", 5);
    // a sends a second message while handling the first; during it, c takes
    // itself and b out. The outer walk then goes on after a without them.
    bool sent = false;
    a.SetAction([&] {
        if (sent) return;
        sent = true;
        Send(0x20);
    });
    c.SetAction([&] {
        list.Remove(&c);
        list.Remove(&b);
    });
    list.Add(&a);
    list.Add(&b);
    list.Add(&c);
    list.Add(&d);
    EXPECT_EQ(5, Send());
    EXPECT_EQ(Names({"a", "a", "b", "c", "d", "d"}), Calls());
    EXPECT_EQ(2, list.GetCount());
}

TEST_F(HandlerListTest, AHandlerAddedDuringDispatchSeesTheSameMessage) {
    Handler late("late", 0), adder("adder", 0);
    bool added = false;
    adder.SetAction([&] {
        if (added) return;
        added = true;
        // Many additions: the list grows under the walk.
        for (int i = 0; i < 50; ++i) list.Add(&late);
    });
    list.Add(&adder);
    Send();
    const Names calls = Calls();
    ASSERT_EQ(51u, calls.size());
    EXPECT_EQ("adder", calls[0]);
    EXPECT_EQ("late", calls[50]);
}

}  // namespace
