// Runs a script program through the real application and engine: the
// program is compiled to "main.ac" in the test's folder, a CMainApp whose
// OnRun builds the engine in that folder runs it, and the scripts reach the
// test through the namespace "Test":
//   Test::Log(v)   appends v to the test's log
//   Test::Hook(n)  runs the test's hook with n and returns its result
// Message boxes and the display-mode call go to the stand-ins of
// engine_test_support.h, the script runtime's warnings to the fixture's
// m_warnings.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/win32/engine.h"
#include "app/win32/main_app.h"
#include "tests/engine/engine_test_support.h"

namespace engine_test {

class GameApp : public CMainApp {
public:
    std::function<void(CEngine&)> configure;
    // The frame loop has ended; the engine is not destroyed yet.
    std::function<void(GameApp&, CEngine&)> after;
    // The engine is destroyed; the window is not.
    std::function<void()> afterEngine;

    void OnRun() override {
        {
            CEngine engine(*this);
            if (configure) configure(engine);
            RunEngine(engine);
            if (after) after(*this, engine);
        }
        if (afterEngine) afterEngine();
    }
};

class GameTest : public ::testing::Test {
protected:
    void SetUp() override {
        Current() = this;
        FakeDisplay::Reset(DISP_CHANGE_SUCCESSFUL);
        FakeMessageBox::All().clear();
        FakeMessageBox::Answer() = IDOK;
        DeleteFileA("debug.txt");
        DeleteFileA("manager_order.txt");
        m_warnings.Clear();
    }
    void TearDown() override { Current() = nullptr; }

    // Compiles the program; a failure ends the test.
    void Compile(const std::string& source) {
        ASSERT_EQ(CompileMainProgram(source), 0) << testfiles::ReadFile("script_error.txt");
    }

    // Runs main.ac through the application; after (if given) sees the
    // engine once its frame loop has ended, before it is destroyed.
    void Play(std::function<void(GameApp&, CEngine&)> after = nullptr) {
        GameApp app;
        app.after = std::move(after);
        Play(app);
    }

    // The same through an application the test has prepared (its configure
    // is the fixture's).
    void Play(GameApp& app) {
        app.configure = [this](CEngine& engine) {
            m_engine = &engine;
            engine.SetMessageBoxProc(&FakeMessageBox::Show);
            engine.GetScreen().SetChangeDisplayProc(&FakeDisplay::Change);
            engine.GetScriptEngine().SetWarnings(m_warnings.Sink());
            CScriptNamespace* test = nullptr;
            engine.GetScriptEngine().GetNamespace("Test", &test);
            ASSERT_NE(test, nullptr);
            test->AddFunction("Log", &Log);
            test->AddFunction("Hook", &Hook);
        };
        EXPECT_EQ(app.Run(), CWindowApp::kRan);
        m_engine = nullptr;
    }

    CEngine& Engine() { return *m_engine; }

    std::vector<int> m_log;
    std::function<int(int)> m_hook;
    CEngine* m_engine = nullptr;
    WarningCapture m_warnings;

private:
    static GameTest*& Current() {
        static GameTest* current = nullptr;
        return current;
    }
    static int ORV_CDECL Log(int argc, CScriptMachine* machine) {
        if (Current() != nullptr && argc == 1) Current()->m_log.push_back(machine->GetArgInt(0));
        return 0;
    }
    static int ORV_CDECL Hook(int argc, CScriptMachine* machine) {
        if (Current() == nullptr || !Current()->m_hook || argc != 1) return 0;
        return Current()->m_hook(machine->GetArgInt(0));
    }
};

}  // namespace engine_test
