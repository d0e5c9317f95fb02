// The check of Namespace::Function names that a tool hands the compile
// driver: where the compiler says each name and DLL is used, that the
// check's reports are compile errors that stop the compile, and how unknown
// names are found and explained.
#include <algorithm>
#include <filesystem>

#include "script/compiler/compiler_messages.h"
#include "script/compiler/native_name_check.h"
#include "tests/compiler/compiler_test_support.h"

namespace {

namespace msg = orv_compiler_msg;

// Mouse (the engine): GetPos, Reset. Draw (orvdraw.dll): Fill, Frame, and
// the nested namespace Draw::Sub with Go.
std::vector<RegisteredName> SmallRegistry() {
    return {
        {{"Mouse"}, true, "the engine"},
        {{"Mouse", "GetPos"}, false, "the engine"},
        {{"Mouse", "Reset"}, false, "the engine"},
        {{"Draw"}, true, "orvdraw.dll"},
        {{"Draw", "Fill"}, false, "orvdraw.dll"},
        {{"Draw", "Frame"}, false, "orvdraw.dll"},
        {{"Draw", "Sub"}, true, "orvdraw.dll"},
        {{"Draw", "Sub", "Go"}, false, "orvdraw.dll"},
    };
}

// Keeps what the compiler hands over and checks it against SmallRegistry.
class RecordingCheck : public NativeNameCheck {
public:
    void Check(const std::string& source, const NativeReferences& references,
               CScriptErrorReporter& reporter) override {
        ++calls;
        this->source = source;
        this->references = references;
        ReportUnregisteredNames(references.names, SmallRegistry(), true, reporter, nullptr);
    }

    int calls = 0;
    std::string source;
    NativeReferences references;
};

class NameCheckTest : public CompilerTest {
protected:
    int CompileChecked(const std::string& text, int flags = 0) {
        testfiles::WriteFile("prog.txt", text);
        CompileOptions options;
        options.nameCheck = &check_;
        options.diagnostics = &diagnostics_;
        return CompileScript(*engine_, "prog.txt", flags, options);
    }

    RecordingCheck check_;
    std::vector<CompileDiagnostic> diagnostics_;
};

// Each native name and DLL once, at the file and line that name it first,
// in the main file and in an imported one.
TEST_F(NameCheckTest, UsesArePlacedAtTheirFirstLine) {
    std::filesystem::create_directories("sub");
    testfiles::WriteFile("sub/lib.txt",
                         "importDll \"Extra.DLL\"\n"
                         "function helper() {\n"
                         "    return Draw::Fill(1) + Mouse::GetPos(0, 0);\n"
                         "}\n");
    ASSERT_EQ(0, CompileChecked("importDll \"orvdraw.dll\"\n"
                                "import \"sub/lib.txt\"\n"
                                "function main() {\n"
                                "    Mouse::GetPos(0, 0);\n"
                                "    Draw::Sub::Go();\n"
                                "    Mouse::GetPos(1, 1);\n"
                                "    return helper();\n"
                                "}\n"))
        << Errors();
    EXPECT_EQ(1, check_.calls);
    EXPECT_EQ("prog.txt", check_.source);

    struct Expected {
        std::string name, file;
        int line;
    };
    const std::vector<Expected> names = {
        {"Draw::Fill", "sub/lib.txt", 3},
        {"Mouse::GetPos", "sub/lib.txt", 3},
        {"Draw::Sub::Go", "prog.txt", 5},
    };
    ASSERT_EQ(names.size(), check_.references.names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        const NativeNameUse& use = check_.references.names[i];
        EXPECT_EQ(names[i].name, JoinNativePath(use.path)) << i;
        EXPECT_EQ(names[i].file, use.place.file) << i;
        EXPECT_EQ(names[i].line, use.place.line) << i;
    }
    ASSERT_EQ(2u, check_.references.dlls.size());
    EXPECT_EQ("orvdraw.dll", check_.references.dlls[0].name);
    EXPECT_EQ("prog.txt", check_.references.dlls[0].place.file);
    EXPECT_EQ(1, check_.references.dlls[0].place.line);
    EXPECT_EQ("extra.dll", check_.references.dlls[1].name);
    EXPECT_EQ("Extra.DLL", check_.references.dlls[1].written);
    EXPECT_EQ("sub/lib.txt", check_.references.dlls[1].place.file);
    EXPECT_EQ(1, check_.references.dlls[1].place.line);
}

// A check's report fails the compile like any compile error: counted,
// written to script_error.txt at its line, and nothing saved.
TEST_F(NameCheckTest, ReportsAreCompileErrorsAndNothingIsWritten) {
    remove("prog.ac");
    std::filesystem::remove_all("asm");
    const std::string program =
        "function main() {\n"
        "    int x;\n"
        "    Mouse::GetPos(&x, &x);\n"
        "    Draw::Fil(1);\n"
        "    return 0;\n"
        "}\n";
    EXPECT_EQ(1, CompileChecked(program, CF_SAVE | CF_LISTING));
    std::string errors = Errors();
    errors.erase(std::remove(errors.begin(), errors.end(), '\r'), errors.end());  // text mode on Windows
    EXPECT_EQ(std::string("prog.txt(4) : Draw::Fil") + msg::kUnregisteredFunction + "\n", errors);
    EXPECT_FALSE(FileExistsHere("prog.ac"));
    EXPECT_FALSE(FileExistsHere("asm/prog.ac_"));
    ASSERT_EQ(1u, diagnostics_.size());
    EXPECT_EQ(4, diagnostics_[0].line);
    EXPECT_NE(std::string::npos, diagnostics_[0].hint.find("did you mean Draw::Fill?")) << diagnostics_[0].hint;

    // The engine's own compile (no check) takes the same program: the name
    // is met only when the program is bound.
    remove("script_error.txt");
    EXPECT_EQ(0, Compile(program, CF_SAVE)) << Errors();
    EXPECT_TRUE(FileExistsHere("prog.ac"));
}

TEST_F(NameCheckTest, NotCalledAfterSyntaxErrors) {
    EXPECT_GT(CompileChecked("function main() {\n    Zork::A();\n    return 1 +;\n}\n"), 0);
    EXPECT_EQ(0, check_.calls);
    EXPECT_EQ(std::string::npos, Errors().find("Zork")) << Errors();
}

// Unknown names against SmallRegistry: what is reported, where, and the hint.
TEST(ReportUnregisteredNames, FindsEachMistakeOnce) {
    struct Case {
        const char* what;
        std::vector<std::vector<std::string>> uses;  // used on lines 1, 2, ...
        std::vector<std::string> errors;              // "line : message"
        std::vector<std::string> hints;               // a part of each error's hint
    };
    const std::string function = msg::kUnregisteredFunction;
    const std::string space = msg::kUnregisteredNamespace;
    const std::vector<Case> cases = {
        {"registered names", {{"Mouse", "GetPos"}, {"Draw", "Fill"}, {"Draw", "Sub", "Go"}}, {}, {}},
        {"misspelled function of the engine",
         {{"Mouse", "GetPoss"}},
         {"1 : Mouse::GetPoss" + function},
         {"did you mean Mouse::GetPos? (Mouse is registered by the engine)"}},
        {"misspelled function of a plug-in",
         {{"Draw", "Frame"}, {"Draw", "Fil"}},
         {"2 : Draw::Fil" + function},
         {"did you mean Draw::Fill? (Draw is registered by orvdraw.dll)"}},
        {"letter case", {{"Draw", "fill"}}, {"1 : Draw::fill" + function}, {"did you mean Draw::Fill?"}},
        {"nothing near", {{"Draw", "Polygon"}}, {"1 : Draw::Polygon" + function},
         {"Draw (registered by orvdraw.dll) has no function Polygon"}},
        {"unknown namespace, reported at its first use only",
         {{"Zork", "A"}, {"Mouse", "Reset"}, {"Zork", "B"}},
         {"1 : Zork" + space},
         {"registered namespaces: Mouse, Draw"}},
        {"namespace near a registered one", {{"Mose", "GetPos"}}, {"1 : Mose" + space}, {"did you mean Mouse?"}},
        {"nested function misspelled", {{"Draw", "Sub", "Goo"}}, {"1 : Draw::Sub::Goo" + function},
         {"did you mean Draw::Sub::Go?"}},
        {"unknown nested namespace", {{"Draw", "Subs", "Go"}}, {"1 : Draw::Subs" + space}, {"did you mean Draw::Sub?"}},
        {"a function used as a namespace", {{"Draw", "Fill", "X"}}, {"1 : Draw::Fill" + space},
         {"Draw::Fill is a function (registered by orvdraw.dll), not a namespace"}},
        {"a namespace called", {{"Draw", "Sub"}}, {"1 : Draw::Sub" + function},
         {"Draw::Sub is a namespace (registered by orvdraw.dll), not a function"}},
    };
    for (const Case& c : cases) {
        std::vector<NativeNameUse> uses;
        for (size_t i = 0; i < c.uses.size(); ++i) {
            uses.push_back(NativeNameUse{c.uses[i], SourcePlace{"main.orv", static_cast<int>(i + 1)}});
        }
        std::vector<CompileDiagnostic> diagnostics;
        CScriptErrorReporter reporter;
        reporter.SetDiagnostics(&diagnostics);
        ReportUnregisteredNames(uses, SmallRegistry(), true, reporter, nullptr);
        std::vector<std::string> errors;
        for (const CompileDiagnostic& d : diagnostics) {
            EXPECT_EQ("main.orv", d.file) << c.what;
            errors.push_back(std::to_string(d.line) + " : " + d.message);
        }
        EXPECT_EQ(c.errors, errors) << c.what;
        for (size_t i = 0; i < c.hints.size() && i < diagnostics.size(); ++i) {
            EXPECT_NE(std::string::npos, diagnostics[i].hint.find(c.hints[i])) << c.what << ": " << diagnostics[i].hint;
        }
    }
}

// When a plug-in could not be examined, the namespaces nothing known
// registers are left unchecked (and named), the known ones still are.
TEST(ReportUnregisteredNames, UnknownNamespacesMayBeLeftUnchecked) {
    const std::vector<NativeNameUse> uses = {
        {{"Math", "Sin"}, {"main.orv", 3}},
        {{"Mouse", "GetPoss"}, {"main.orv", 4}},
        {{"Math", "Cos"}, {"main.orv", 5}},
        {{"Text", "Len"}, {"main.orv", 6}},
    };
    std::vector<CompileDiagnostic> diagnostics;
    CScriptErrorReporter reporter;
    reporter.SetDiagnostics(&diagnostics);
    std::vector<std::string> unchecked;
    ReportUnregisteredNames(uses, SmallRegistry(), false, reporter, &unchecked);
    ASSERT_EQ(1u, diagnostics.size());
    EXPECT_EQ(4, diagnostics[0].line);
    EXPECT_EQ((std::vector<std::string>{"Math", "Text"}), unchecked);
}

TEST(NearestName, SuggestsOnlyNearNames) {
    const struct {
        const char* name;
        std::vector<std::string> candidates;
        const char* nearest;
    } cases[] = {
        {"Fil", {"Frame", "Fill"}, "Fill"},
        {"GetPoss", {"GetLButton", "GetPos", "SetPos"}, "GetPos"},
        {"fill", {"Fil", "Fill"}, "Fill"},  // a difference of case alone is nearest
        {"IsPushKy", {"IsPushKey", "IsPushUpKey"}, "IsPushKey"},
        {"Xyzzy", {"Fill", "Frame"}, ""},
        {"Fill", {"Fill"}, ""},  // the name itself is no suggestion
        {"A", {}, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(c.nearest, NearestName(c.name, c.candidates)) << c.name;
}

}  // namespace
