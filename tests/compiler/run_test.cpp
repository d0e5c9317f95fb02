// Programs compiled and run on the virtual machine, with the value main
// returns.
#include "tests/compiler/compiler_test_support.h"

namespace {

// Compiles small scripts, runs them on the virtual machine and compares what main returns, or what
// a global holds afterwards, with fixed values. Sources that need only main's result sit in a
// table that one test walks row by row. The other tests drive the engine directly: they resume a
// suspended run, call script functions by name from the host, and register native functions for a
// script to call. Compile comes first in each run, with CF_BIND where functions must be found by
// name, because the calls and the reads of globals work on the image it built.
struct Program {
    const char* name;
    const char* source;
    int expected;
};

// Several rows fix language rules that differ from C. Locals such as s and i are read without
// being set, so they must start at zero. The logic row expects 13, without the 1000, because 1 ||
// 0 && 0 groups as (1 || 0) && 0. Adding to a pointer counts bytes, so *(p + 4) is a[1]. The
// chained assignment row takes a through 3, 12, 10, 20, 5, 4 and 4, giving 4 * 100 + 3 = 403.
const Program kPrograms[] = {
    {"recursive fib",
     "function fib(int n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2); }\n"
     "function main() { return fib(15); }",
     610},
    {"nested loops",
     "function main() { int i; int j; int s; for (i = 0; i < 20; i++) for (j = 0; j < 30; j++) s += i * j; return s; }",
     190 * 435},
    {"while with break",
     "function main() { int i; while (1) { i += 3; if (i > 40) break; } return i; }", 42},
    {"loop with goto",
     "function main() { int i; loop { i++; if (i == 5) goto done; } done: return i * 10; }", 50},
    {"break in select leaves the loop",
     "function main() { int i; loop { i++; select { case i == 3: break; default: ; } } return i; }", 3},
    {"select runs exactly one clause",
     "function pick(int x) { int r; select { case x == 1: r = 10; case x == 2: r = 20; default: r = 30; } return r; }\n"
     "function main() { return pick(1) + pick(2) * 100 + pick(7) * 10000; }",
     10 + 2000 + 300000},
    {"dangling else belongs to the inner if",
     "function f(int a, int b) { int x; x = 5; if (a) if (b) x = 1; else x = 2; return x; }\n"
     "function main() { return f(1, 1) * 100 + f(1, 0) * 10 + f(0, 1); }",
     100 + 20 + 5},
    {"arguments keep their order",
     "function f(int a, int b, int c, int d) { return a * 1000 + b * 100 + c * 10 + d; }\n"
     "function main() { return f(1, 2, 3, 4); }",
     1234},
    {"run-time arithmetic",
     "function main() { int a; int b; a = -7; b = 2; return (a / b) * 100 + a % b; }", -301},
    {"shifts, comparisons and logic",
     "function main() { int a; a = -8; return (a >> 1) + (1 << 4) + (3 >= 3) + (2 != 2) + (1 || 0 && 0) * 1000; }",
     -4 + 16 + 1},
    {"precedence of comparisons", "function main() { int x; x = 2; return x < 3 == 1; }", 1},
    {"globals start at zero", "int g; int h[4]; function main() { return g + h[3]; }", 0},
    {"global array fill and sum",
     "int a[100];\nfunction main() { int i; int s; for (i = 0; i < 100; i++) a[i] = i; for (i = 0; i < 100; i++) s += a[i]; return s; }",
     4950},
    {"pointer to int indexes the array",
     "int a[5];\nfunction main() { int *p; p = &a; p[2] = 7; p[3] = p[2] + 1; p[3]++; return a[2] * 10 + a[3]; }", 79},
    {"array parameter",
     "function sum(int v[4], int n) { int i; int s; for (i = 0; i < n; i++) s += v[i]; return s; }\n"
     "function main() { int a[4]; a[0] = 1; a[1] = 2; a[2] = 3; a[3] = 4; return sum(&a, 4); }",
     10},
    {"a global array reaches a pointer parameter through its address",
     "int b[4];\nfunction f(int *p) { p[1] = 5; return p[0] + p[1]; }\n"
     "function main() { b[0] = 2; return f(&b[0]) * 10 + f(&b) + b[1]; }",
     82},
    {"array parameters pass on what they point to",
     "function g(int *q) { return q[2]; }\nfunction f(int v[4]) { return g(v); }\n"
     "function main() { int a[4]; a[2] = 9; return f(&a); }",
     9},
    {"a record reaches a pointer parameter through its address",
     "class P { int x; int y; };\nP s; P arr[2];\nfunction f(P *p) { return p.x * 10 + p.y; }\n"
     "function main() { P t; s.x = 4; s.y = 2; t.x = 1; t.y = 3; arr[1].x = 5;\n"
     "  return f(&s) * 10000 + f(&t) * 100 + f(&arr[1]) / 10; }",
     421305},
    {"class members and pointers to classes",
     "class P { int x; int y; };\nP s; P arr[3];\n"
     "function main() { P *q; q = &s; q.y = 5; q = &arr; q[1].y = 9; q[2].x = 4; return s.y * 100 + arr[1].y * 10 + arr[2].x; }",
     594},
    {"a record reaches a function through a pointer parameter",
     "class P { int x; int y; };\nP s;\n"
     "function f(P *p, int a) { p.y = p.x + a; return p.y * 2; }\n"
     "function main() { s.x = 4; return f(&s, 3) * 10 + s.y; }",
     147},
    {"assignment through a dereference",
     "function main() { int a[2]; int *p; p = &a; *p = 3; *(p + 4) = 6; return a[0] * 10 + a[1]; }", 36},
    {"chained and compound assignments",
     "function main() { int a; int b; a = b = 3; a *= b + 1; a -= 2; a <<= 1; a >>= 2; a ^= 1; a %= 5; return a * 100 + b; }",
     403},
    {"constants fold into sizes and values",
     "const N = 3 * 4 + 1;\nint a[N];\nfunction main() { a[N - 1] = N; return a[12]; }", 13},
    {"string literal addresses",
     "function main() { int s; s = \"ABCD\"; return *s & 65535; }", 0x4241},
    {"local declared in a block stays visible",
     "function main() { if (1) { int t; t = 4; } t += 1; return t; }", 5},
    {"bare return yields zero",
     "function f() { return; }\nfunction main() { return f() + 1; }", 1},
    {"parameter hides a global",
     "int n;\nfunction f(int n) { return n; }\nfunction main() { n = 1; return f(7) * 10 + n; }", 71},
};

// Adds nothing to the base fixture; it only gives these tests a suite name of their own.
class RunTest : public CompilerTest {};

// The target of a compound assignment is computed twice, once for its value
// and once for its address (a += b is a = a + b): a call in the target runs
// twice, and both runs must pick the same element for the result to land
// where it was read.
TEST_F(RunTest, CompoundAssignmentComputesItsTargetTwice) {
    // The global calls starts at zero. The two runs of same() both give 1, so a[1] becomes 25 and
    // calls is 2. The two runs of next() then give 3 and 4: the value is read from a[3], 40, and
    // 140 is stored in a[4]. a[3] itself keeps its 40.
    ASSERT_EQ(0, Compile("int calls;\n"
                         "function next() { calls++; return calls; }\n"
                         "function same() { calls++; return 1; }\n"
                         "function main() { int a[5]; a[1] = 20; a[3] = 40; a[4] = 0;\n"
                         "  a[same()] += 5;\n"    // a[1] = a[1] + 5, same() runs twice
                         "  a[next()] += 100;\n"  // a[4] = a[3] + 100: read at 3, written at 4
                         "  return calls * 1000000 + a[1] * 10000 + a[3] * 100 + a[4]; }"))
        << Errors();
    // The count and the three elements are packed into one number, 4254140, so a single comparison
    // shows a wrong count as well as a store to the wrong element.
    EXPECT_EQ(4 * 1000000 + 25 * 10000 + 40 * 100 + 140, RunMain());
}

// A wrong result is recorded and the loop goes on, but a program that does not compile ends the
// test, and the rows after it are not run.
TEST_F(RunTest, ProgramsReturnTheirExpectedValues) {
    for (const Program& p : kPrograms) {
        // gtest calls SetUp once per test, not once per row, so the loop calls it again to give
        // each program the fixture's starting state.
        SetUp();
        ASSERT_EQ(0, Compile(p.source)) << p.name << "\n" << Errors();
        EXPECT_EQ(p.expected, RunMain()) << p.name;
    }
}

// Run returns 1 when the script stopped at a suspend and 0 when main has returned. Calling it
// again continues after the suspend instead of starting main over, which is why g goes from 1 to 2
// and is not set to 1 again.
TEST_F(RunTest, SuspendStopsTheRunAndResumesAfterIt) {
    ASSERT_EQ(0, Compile("int g;\nfunction main() { g = 1; suspend; g = 2; suspend; return 3; }"));
    // g is the only global and takes the last four bytes of the image, so its address is the total
    // size less 4. A further global in the source could move it.
    const uint32_t g = engine_->Image().TotalBytes() - 4;
    EXPECT_EQ(1, engine_->Machine().Run());
    EXPECT_EQ(1u, GlobalWord(g));
    EXPECT_EQ(1, engine_->Machine().Run());
    EXPECT_EQ(2u, GlobalWord(g));
    EXPECT_EQ(0, engine_->Machine().Run());
    // The result is read only after the Run that returned 0, since main has no value before then.
    EXPECT_EQ(3, engine_->Machine().GetResult());
}

TEST_F(RunTest, BindingEntersScriptFunctionsForHostCalls) {
    ASSERT_EQ(0, Compile("int g;\nfunction Initialize(int a, int b) { g = a - b; }\nfunction main() { }", CF_BIND));
    // The array is in the order of the parameters: a is 10 and b is 3, so g becomes 7, where
    // swapped arguments would give -7. The temporary vector lives until the end of this statement,
    // long enough for the call. main is never run here.
    EXPECT_EQ(0, engine_->Call("Initialize", std::vector<int>{10, 3}.data(), 2, nullptr));
    EXPECT_EQ(7u, GlobalWord(engine_->Image().TotalBytes() - 4));
    // Without CF_BIND the table stays empty.
    ASSERT_EQ(0, Compile("function Initialize() { }\nfunction main() { }"));
    // The same engine had bound an Initialize with its first program, so -1 also shows that the
    // new compile left nothing of that table behind.
    EXPECT_EQ(-1, engine_->Call("Initialize", nullptr, 0, nullptr));
}

// A host call may pass fewer arguments than the function has parameters. The
// first parameter left out lies where the function's first push goes, so an
// expression that pushes a value and then reads that parameter reads the
// value it pushed. The machine gives the same whether it combines the
// instructions into ops or runs them one by one, also when the word held an
// earlier call's argument. Each function leaves its value in r.
TEST_F(RunTest, ParametersAHostCallLeftOutReadTheSameCombinedOrNot) {
    // With a reading the pushed value, compare sees 3000 < 3000 and takes the else branch, negate
    // gives -(5 + 5), assign gives 3 * 3, and same and difference set c against itself. quotient
    // divides c by itself, which is 1 for a c other than zero.
    const char* source =
        "int r;\n"
        "function fill(int a, int b, int c) { }\n"
        "function compare(int a, int b, int c) { if (a < 3000) r = 1; else r = 2; }\n"
        "function same(int a, int b, int c) { if (c == a) r = 1; else r = 2; }\n"
        "function negate(int a, int b, int c) { r = -(5 + a); }\n"
        "function assign(int a, int b, int c) { r = 3 * a; }\n"
        "function difference(int a, int b, int c) { r = a - c; }\n"
        "function quotient(int a, int b, int c) { r = a / c; }\n"
        "function main() { }";
    // a is read after 3000, 5, 3 or c was pushed where it lies.
    const struct {
        const char* name;
        int r;
    } calls[] = {{"compare", 2}, {"same", 1}, {"negate", -10}, {"assign", 9}, {"difference", 0}, {"quotient", 1}};
    // The program is compiled anew for each setting, and one list of expected values serves both,
    // so a difference between the two ways of running fails in one of them.
    for (const bool combine : {true, false}) {
        SetUp();
        ASSERT_EQ(0, Compile(source, CF_BIND)) << Errors();
        engine_->Machine().SetCombine(combine);
        const uint32_t r = engine_->Image().TotalBytes() - 4;
        for (const auto& call : calls) {
            const int earlier[] = {11, 22, 33};
            // Puts known arguments on the stack before each call. If a were read as the leftover
            // 11, compare would give 1 instead of 2, negate -16 instead of -10 and assign 33
            // instead of 9.
            ASSERT_EQ(0, engine_->Call("fill", earlier, 3, nullptr));
            // An argument count of 0 leaves out all three parameters, and the call still succeeds.
            EXPECT_EQ(0, engine_->Call(call.name, nullptr, 0, nullptr));
            EXPECT_EQ(call.r, static_cast<int>(GlobalWord(r)))
                << call.name << (combine ? " combined" : " one op per instruction");
        }
    }
}

// Any count other than one gives -1, so a wrong argc from the machine shows in the sum main
// returns.
int Twice(int argc, CScriptMachine* machine) { return argc == 1 ? machine->GetArgInt(0) * 2 : -1; }
// Argument 0 is the first one written in the script: Sub(10, 3) is 7, and reversed numbering would
// give -7.
int Sub(int argc, CScriptMachine* machine) { return machine->GetArgInt(0) - machine->GetArgInt(1); }

TEST_F(RunTest, NativeCallsReachBoundUserFunctions) {
    CScriptNamespace* ns = nullptr;
    // The namespaces are filled before Compile because CF_BIND looks up the script's native calls
    // during the compile, and a name missing then makes Compile itself fail.
    engine_->GetNamespace("Calc", &ns);
    ASSERT_NE(nullptr, ns);
    ns->AddFunction("Twice", &Twice);
    CScriptNamespace* inner = nullptr;
    ns->AddNamespace("Inner", &inner);
    ASSERT_NE(nullptr, inner);
    inner->AddFunction("Sub", &Sub);
    ASSERT_EQ(0, Compile("function main() { return Calc::Twice(Calc::Inner::Sub(10, 3)) + Calc::Twice(1); }", CF_BIND))
        << Errors();
    // Sub gives 7, Twice makes it 14, and the second Twice adds 2. The inner call runs while the
    // argument of the outer one is being computed, so its result must arrive as that argument.
    EXPECT_EQ(16, RunMain());
    // An unknown namespace or function fails binding after a compile.
    EXPECT_EQ(-2, Compile("function main() { Nope::F(); }", CF_BIND));
    // Calc exists but has no such function, hence -3, where the unknown namespace above gave -2. A
    // DLL that cannot be loaded also gives -3.
    EXPECT_EQ(-3, Compile("function main() { Calc::Nope(); }", CF_BIND));
    EXPECT_EQ(-3, Compile("importDll \"no_such_plugin.dll\"\nfunction main() { }", CF_BIND));
}

}  // namespace
