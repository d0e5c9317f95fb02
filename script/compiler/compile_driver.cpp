/*
 * Drives a compile from source path to a program in the engine: one compiler pass fills a builder,
 * the engine's image is allocated from the builder's sizes, and the builder is finished into it.
 * The order is fixed, because each step uses what the one before left behind. Saving and binding
 * come last, each only when its flag is set, and both use one sorted copy of the symbols. The
 * first failing step returns its code at once, so the later steps do not run.
 */
#include "script/compiler/compile_driver.h"

#include <algorithm>

#include "app/debug_log.h"
#include "app/text_helpers.h"
#include "platform/os.h"
#include "script/compiler/compiler_messages.h"
#include "script/compiler/script_compiler.h"
#include "script/runtime/script_engine.h"

namespace {

void CreateListingDirectory(const std::string& listingPath) {
    // The directory is everything before the last separator; a bare file name has none, and there
    // is nothing to create.
    const size_t slash = textutil::LastPathSeparator(listingPath);
    if (slash == std::string::npos) return;
    // May exist already; a failure only loses the listing.
    os::MakeDirectory(listingPath.substr(0, slash).c_str());
}

// Script functions in the order of the engine's table: ascending signed
// byte sum of the name, definitions of equal sum in definition order.
std::vector<ScriptFunctionEntry> SortedFunctions(const std::vector<ScriptFunctionEntry>& functions) {
    // The index makes every pair unique, so std::sort, which is not stable, still keeps definition
    // order among equal hashes. Hashes 5, -3, 5 give (5,0), (-3,1), (5,2) and come out as
    // functions 1, 0, 2.
    std::vector<std::pair<int32_t, size_t>> keys;  // hash, definition order
    keys.reserve(functions.size());
    for (size_t i = 0; i < functions.size(); ++i) keys.emplace_back(ScriptNameHash(functions[i].name), i);
    std::sort(keys.begin(), keys.end());
    std::vector<ScriptFunctionEntry> sorted;
    sorted.reserve(functions.size());
    for (const auto& key : keys) sorted.push_back(functions[key.second]);
    return sorted;
}

}  // namespace

std::string PrecompiledPathOf(const std::string& sourcePath) {
    const size_t dot = textutil::ExtensionDot(sourcePath);
    if (dot == std::string::npos) return sourcePath + ".ac";
    // The dot itself is kept: for "game.txt" the dot is at 4, so "game." is joined with "ac".
    return sourcePath.substr(0, dot + 1) + "ac";
}

int CompileScript(CScriptEngineImpl& engine, const char* path, int flags) {
    // A null path becomes "" here, since building a std::string from null is undefined.
    return CompileScriptSavingTo(engine, path, flags, PrecompiledPathOf(path ? path : ""));
}

int CompileScript(CScriptEngineImpl& engine, const char* path, int flags, const CompileOptions& options) {
    return CompileScriptSavingTo(engine, path, flags, PrecompiledPathOf(path ? path : ""), options);
}

int CompileScriptSavingTo(CScriptEngineImpl& engine, const char* path, int flags, const std::string& target,
                          const CompileOptions& options) {
    const std::string source = path ? path : "";
    // Runs before the source is read, and no error return below brings the earlier program back.
    engine.Unload();
    engine.ClearScriptFunctions();

    // One pass: code and data in buffers of their own, the listing in memory.
    DebugLog().WriteLine("pre compile");
    CProgramBuilder builder;
    CCompileListing listing;
    if (flags & CF_LISTING) listing.Enable();
    {
        CScriptErrorReporter reporter;
        reporter.SetDiagnostics(options.diagnostics);
        CScriptCompiler compiler(reporter, builder, &listing, options.convertUtf8);
        const int errors = compiler.CompileFile(source);
        if (errors != 0) return errors;
    }
    // Reached only after a pass without errors. The check gets its own reporter, and that
    // reporter's count, not a return value, decides whether compiling stops.
    if (options.nameCheck != nullptr) {
        CScriptErrorReporter reporter;
        reporter.SetDiagnostics(options.diagnostics);
        options.nameCheck->Check(source, builder.output.references, reporter);
        if (reporter.ErrorCount() != 0) return reporter.ErrorCount();
    }
    DebugLog().WriteLine("");
    DebugLog().WriteLine("compile");

    // The image, at its final size: code, then the data area.
    const uint64_t codeBytes = builder.CodeBytes(), dataBytes = builder.DataBytes();
    // The sum is taken in 64 bits, so it cannot wrap: 0x80000000 twice would be 0 in 32 bits. Past
    // this test each part is at most 0x7FFFFFFF, so the casts given to Allocate lose nothing.
    if (codeBytes + dataBytes > 0x7FFFFFFFu ||
        !engine.Image().Allocate(static_cast<uint32_t>(codeBytes), static_cast<uint32_t>(dataBytes))) {
        CScriptErrorReporter reporter;
        reporter.SetDiagnostics(options.diagnostics);
        reporter.SetFile(source);
        reporter.Report(orv_compiler_msg::kProgramTooLarge);
        return reporter.ErrorCount();
    }
    ProgramImage& image = engine.Image();
    builder.Finish(image);
    KeepDebugInfo(engine, builder, source);
    if (flags & CF_LISTING) {
        const std::string listingPath = ListingPathOf(source);
        CreateListingDirectory(listingPath);
        listing.Write(listingPath, [&builder](uint32_t fromEnd) { return builder.DataOffset(fromEnd); });
    }
    engine.StartProgram();

    // A copy, so sorting leaves the builder's own list in definition order.
    ProgramSymbols symbols = builder.output.symbols;
    symbols.functions = SortedFunctions(symbols.functions);

    if (flags & CF_SAVE) {
        // Compared without regard to ASCII case, so "GAME.AC" also counts as "game.ac". Returning
        // here skips binding too.
        if (textutil::EqualIgnoringAsciiCase(target, source)) {
            DebugLog().Printf("CScriptCompiler : %s : %s", source.c_str(),
                              orv_compiler_msg::kSourceWouldBeOverwritten);
            return -1;
        }
        if (WritePrecompiledFile(target.c_str(), image, symbols) != 0) return -1;
        WriteDebugInfoBeside(target, engine);
    }

    if (flags & CF_BIND) {
        // Plug-ins come before Bind because they register namespaces the program may name; script
        // functions are added only once binding has succeeded.
        if (engine.LoadPlugIns(symbols.dlls) != 0) return -3;
        const int bound = engine.Bind(symbols.namespaces, BindMode::Compile);
        if (bound != 0) return bound;
        for (const ScriptFunctionEntry& function : symbols.functions) {
            engine.AddScriptFunction(function.name, function.codeOffset);
        }
    }
    return 0;
}
