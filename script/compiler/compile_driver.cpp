#include "script/compiler/compile_driver.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "app/debug_log.h"
#include "app/text_helpers.h"
#include "script/compiler/compiler_messages.h"
#include "script/compiler/script_compiler.h"
#include "script/runtime/script_engine.h"

namespace {

void CreateListingDirectory(const std::string& listingPath) {
    const size_t slash = textutil::LastPathSeparator(listingPath);
    if (slash == std::string::npos) return;
    std::error_code error;
    std::filesystem::create_directory(listingPath.substr(0, slash), error);  // may exist already
}

// Script functions in the order of the engine's table: ascending signed
// byte sum of the name, definitions of equal sum in definition order.
std::vector<ScriptFunctionEntry> SortedFunctions(std::vector<ScriptFunctionEntry> functions) {
    std::stable_sort(functions.begin(), functions.end(),
                     [](const ScriptFunctionEntry& a, const ScriptFunctionEntry& b) {
                         return ScriptNameHash(a.name) < ScriptNameHash(b.name);
                     });
    return functions;
}

}  // namespace

std::string PrecompiledPathOf(const std::string& sourcePath) {
    const size_t dot = textutil::ExtensionDot(sourcePath);
    if (dot == std::string::npos) return sourcePath + ".ac";
    return sourcePath.substr(0, dot + 1) + "ac";
}

int CompileScript(CScriptEngineImpl& engine, const char* path, int flags) {
    const std::string source = path ? path : "";
    engine.Unload();
    engine.ClearScriptFunctions();

    // Pass 1: count the code and data bytes.
    DebugLog().WriteLine("pre compile");
    uint64_t codeBytes, dataBytes;
    {
        CScriptErrorReporter reporter;
        CProgramBuilder builder(nullptr, 0, 0);
        CScriptCompiler compiler(reporter, builder, nullptr);
        const int errors = compiler.CompileFile(source);
        if (errors != 0) return errors;
        codeBytes = builder.CountedCodeBytes();
        dataBytes = builder.CountedDataBytes();
    }
    DebugLog().WriteLine("");

    // Pass 2: write the image into a block of exactly the counted size.
    CScriptErrorReporter reporter;
    if (codeBytes + dataBytes > 0x7FFFFFFFu ||
        !engine.Image().Allocate(static_cast<uint32_t>(codeBytes), static_cast<uint32_t>(dataBytes))) {
        reporter.SetFile(source);
        reporter.Report(orv_compiler_msg::kProgramTooLarge);
        return reporter.ErrorCount();
    }
    ProgramImage& image = engine.Image();
    CProgramBuilder builder(image.Block(), image.CodeBytes(), image.DataBytes());
    CCompileListing listing;
    if (flags & CF_LISTING) {
        builder.output.listing = true;
        builder.output.listingPath = ListingPathOf(source);
        CreateListingDirectory(builder.output.listingPath);
        listing.Open(builder.output.listingPath);
    }
    DebugLog().WriteLine("compile");
    {
        CScriptCompiler compiler(reporter, builder, &listing);
        const int errors = compiler.CompileFile(source);
        if (errors != 0) return errors;
    }
    engine.StartProgram();

    ProgramSymbols symbols = builder.output.symbols;
    symbols.functions = SortedFunctions(symbols.functions);

    if (flags & CF_SAVE) {
        const std::string target = PrecompiledPathOf(source);
        if (textutil::EqualIgnoringAsciiCase(target, source)) {
            DebugLog().Printf("CScriptCompiler : %s : %s", source.c_str(),
                              orv_compiler_msg::kSourceWouldBeOverwritten);
            return -1;
        }
        if (WritePrecompiledFile(target.c_str(), image, symbols) != 0) return -1;
    }

    if (flags & CF_BIND) {
        if (engine.LoadPlugIns(symbols.dlls) != 0) return -3;
        const int bound = engine.Bind(symbols.namespaces, BindMode::Compile);
        if (bound != 0) return bound;
        for (const ScriptFunctionEntry& function : symbols.functions) {
            engine.AddScriptFunction(function.name, function.codeOffset);
        }
    }
    return 0;
}
