// A plug-in DLL used by the engine's tests. It sees nothing of the engine but
// the headers in include/plugin/.
//
// Every copy appends its events to "plugin_log.txt" in the current directory
// as lines "<event> <tag>": register, manager, uninitialize, release.
//
// Namespaces registered by the copy tagged "test":
//   Test::Add(a, b)           a + b
//   Test::StrLen(s)           length of the string argument
//   Test::Peek(p)             the int a pointer argument points at
//   Test::ArgCount(...)       the argument count
//   Test::Math::Mul(a, b)     a * b              (nested namespace)
//   Test::Math::Deep::Neg(a)  -a                 (nested twice)
//   Test::CallScript(name, a) runs the script function name(a) through the
//                             engine and returns what Call returned
//   Test::Echo(s)             appends "echo <s>" to the log, returns 1
// The copy tagged "late" adds functions outside its registration, as a
// plug-in may:
//   Late::Register()          adds Late::Later, returns 0 (1 when it exists)
//   Late::Hello()             added by SetPlugInManager
//   Late::Later()             added by a call of Late::Register
// each returning 7.
// Every other copy registers <Tag>::Id() returning its tag's length.
#include <stdio.h>
#include <string.h>

#include <string>

#include "CScriptEngine.h"

#ifndef TESTPLUGIN_TAG
#define TESTPLUGIN_TAG "test"
#endif
#ifndef TESTPLUGIN_REGISTER_RESULT
#define TESTPLUGIN_REGISTER_RESULT 0
#endif

namespace {

CScriptEngine* g_engine = nullptr;

void LogEvent(const char* event, const char* detail) {
    FILE* log = fopen("plugin_log.txt", "a");
    if (log == nullptr) return;
    fprintf(log, "%s %s\n", event, detail);
    fclose(log);
}

// Logs the release of the library: global objects are destroyed when the
// library is unloaded (FreeLibrary / dlclose).
struct ReleaseLogger {
    ~ReleaseLogger() { LogEvent("release", TESTPLUGIN_TAG); }
} g_releaseLogger;

int ORV_CDECL Add(int argc, CScriptMachine* vm) { return vm->GetArgInt(0) + vm->GetArgInt(1); }

int ORV_CDECL StrLen(int argc, CScriptMachine* vm) {
    const char* text = vm->GetArgString(0);
    return text ? static_cast<int>(strlen(text)) : -1;
}

int ORV_CDECL Peek(int argc, CScriptMachine* vm) {
    const void* p = vm->GetArgPointer(0);
    int value = 0;
    if (p != nullptr) memcpy(&value, p, sizeof value);
    return value;
}

int ORV_CDECL ArgCount(int argc, CScriptMachine* vm) { return argc; }

int ORV_CDECL Mul(int argc, CScriptMachine* vm) {
    return static_cast<int>(static_cast<unsigned>(vm->GetArgInt(0)) * static_cast<unsigned>(vm->GetArgInt(1)));
}

int ORV_CDECL Neg(int argc, CScriptMachine* vm) { return static_cast<int>(0u - static_cast<unsigned>(vm->GetArgInt(0))); }

int ORV_CDECL CallScript(int argc, CScriptMachine* vm) {
    if (g_engine == nullptr) return -100;
    const std::string name = vm->GetArgString(0);
    const int arg = vm->GetArgInt(1);
    int result = 12345;
    const int run = g_engine->Call(name, &arg, 1, &result);
    return run * 10 + result;
}

int ORV_CDECL Echo(int argc, CScriptMachine* vm) {
    LogEvent("echo", vm->GetArgString(0));
    return 1;
}

[[maybe_unused]] int ORV_CDECL Id(int argc, CScriptMachine* vm) { return static_cast<int>(strlen(TESTPLUGIN_TAG)); }

[[maybe_unused]] int ORV_CDECL Seven(int argc, CScriptMachine* vm) { return 7; }

[[maybe_unused]] int AddLateFunction(const char* name) {
    CScriptNamespace* late = nullptr;
    if (g_engine == nullptr) return 100;
    g_engine->GetNamespace("Late", &late);
    return late != nullptr ? late->AddFunction(name, Seven) : 100;
}

[[maybe_unused]] int ORV_CDECL RegisterLater(int argc, CScriptMachine* vm) { return AddLateFunction("Later"); }

[[maybe_unused]] int RegisterTest(CScriptEngine* engine) {
    CScriptNamespace* test = nullptr;
    engine->GetNamespace("Test", &test);
    if (test == nullptr) return 100;
    test->AddFunction("Add", Add);
    test->AddFunction("StrLen", StrLen);
    test->AddFunction("Peek", Peek);
    test->AddFunction("ArgCount", ArgCount);
    test->AddFunction("CallScript", CallScript);
    test->AddFunction("Echo", Echo);
    CScriptNamespace* math = nullptr;
    test->AddNamespace("Math", &math);
    if (math == nullptr) return 101;
    math->AddFunction("Mul", Mul);
    CScriptNamespace* deep = nullptr;
    math->AddNamespace("Deep", &deep);
    if (deep == nullptr) return 102;
    deep->AddFunction("Neg", Neg);
    return 0;
}

}  // namespace

#if !defined(TESTPLUGIN_NO_REGISTER)
ORV_PLUGIN_EXPORT int ORV_CDECL RegisterScriptNamespace(CScriptEngine* engine) {
    LogEvent("register", TESTPLUGIN_TAG);
    g_engine = engine;
    if (TESTPLUGIN_REGISTER_RESULT != 0) return TESTPLUGIN_REGISTER_RESULT;
    if (strcmp(TESTPLUGIN_TAG, "test") == 0) return RegisterTest(engine);
    if (strcmp(TESTPLUGIN_TAG, "late") == 0) {
        CScriptNamespace* late = nullptr;
        engine->GetNamespace("Late", &late);
        return late != nullptr ? late->AddFunction("Register", RegisterLater) : 103;
    }
    std::string tag = TESTPLUGIN_TAG;
    tag[0] = static_cast<char>(tag[0] - 'a' + 'A');
    CScriptNamespace* ns = nullptr;
    engine->GetNamespace(tag, &ns);
    return ns != nullptr ? ns->AddFunction("Id", Id) : 103;
}
#else
ORV_PLUGIN_EXPORT int ORV_CDECL RegisterScriptNamespaceMisspelt(CScriptEngine* engine) { return 0; }
#endif

#if !defined(TESTPLUGIN_MINIMAL)
ORV_PLUGIN_EXPORT void ORV_CDECL SetPlugInManager(CPlugInManager* manager) {
    LogEvent("manager", TESTPLUGIN_TAG);
    if (strcmp(TESTPLUGIN_TAG, "late") == 0) AddLateFunction("Hello");
}

ORV_PLUGIN_EXPORT void ORV_CDECL UninitializeScript(void) {
    LogEvent("uninitialize", TESTPLUGIN_TAG);
    g_engine = nullptr;
}
#endif
