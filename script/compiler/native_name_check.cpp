/*
 * Walks each native path a program uses from its top-level namespace down, looking every prefix up
 * in the list of registered names, and reports the first prefix that is absent or of the wrong
 * kind. The lookup is a linear scan over whole paths, so a namespace is found only through an
 * entry of its own, not through its members. For a failing prefix the hint is built from the
 * entries one level below its parent, ranked by edit distance to the misspelt part. The functions
 * keep no state between calls; the order of the registered list decides ties and the order of
 * listed names.
 */
#include "script/compiler/native_name_check.h"

#include <ctype.h>

#include <algorithm>

#include "script/compiler/compiler_messages.h"

namespace msg = orv_compiler_msg;

namespace {

std::string Lower(const std::string& text) {
    std::string lower = text;
    for (char& c : lower) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return lower;
}

// Levenshtein distance.
size_t EditDistance(const std::string& a, const std::string& b) {
    // One row of the table is enough: before pass i, row[j] is the distance from the first i - 1
    // characters of a to the first j of b. diagonal saves the old row[j - 1], which the pass has
    // already overwritten.
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t above = row[j];
            const size_t replace = diagonal + (a[i - 1] == b[j - 1] ? 0 : 1);
            row[j] = std::min(std::min(above + 1, row[j - 1] + 1), replace);
            diagonal = above;
        }
    }
    return row[b.size()];
}

// True when path is exactly the first count parts of prefixOf. The size tests come first because
// std::equal reads count elements of both.
bool SamePath(const std::vector<std::string>& path, const std::vector<std::string>& prefixOf, size_t count) {
    if (path.size() != count || prefixOf.size() < count) return false;
    return std::equal(path.begin(), path.end(), prefixOf.begin());
}

const RegisteredName* Find(const std::vector<RegisteredName>& registered, const std::vector<std::string>& path,
                           size_t count) {
    for (const RegisteredName& name : registered) {
        if (SamePath(name.path, path, count)) return &name;
    }
    return nullptr;
}

// Names of the members of the namespace path[0..count) (top-level
// namespaces when count is 0), in registration order.
std::vector<std::string> MembersOf(const std::vector<RegisteredName>& registered,
                                   const std::vector<std::string>& path, size_t count) {
    std::vector<std::string> members;
    for (const RegisteredName& name : registered) {
        // The length test must come first: it ensures that name.path has the count elements
        // compared. The caller ensures the same for path.
        if (name.path.size() != count + 1 || !std::equal(path.begin(), path.begin() + count, name.path.begin())) {
            continue;
        }
        if (count == 0 && !name.isNamespace) continue;
        if (std::find(members.begin(), members.end(), name.path.back()) == members.end()) {
            members.push_back(name.path.back());
        }
    }
    return members;
}

std::string Listed(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
    return text;
}

// The hint of an unknown path[count - 1] inside the namespace path[0..count - 1).
std::string HintFor(const std::vector<RegisteredName>& registered, const std::vector<std::string>& path,
                    size_t count, bool wantNamespace, const RegisteredName* found) {
    const std::string whole = JoinNativePath(path, count);
    if (found != nullptr) {
        return whole + (found->isNamespace ? " is a namespace (registered by " + found->owner + "), not a function"
                                           : " is a function (registered by " + found->owner + "), not a namespace");
    }
    // count is at least 1 here, so count - 1 is the length of the parent's path, and 0 asks for
    // the top level.
    const std::vector<std::string> siblings = MembersOf(registered, path, count - 1);
    const std::string nearest = NearestName(path[count - 1], siblings);
    std::vector<std::string> guess(path.begin(), path.begin() + count - 1);
    guess.push_back(nearest);
    if (count == 1) {
        return (nearest.empty() ? std::string() : "did you mean " + nearest + "? ") +
               "registered namespaces: " + (siblings.empty() ? "none" : Listed(siblings)) +
               "; a plug-in's namespace is there only when the program imports its DLL with importDll";
    }
    // The caller has already accepted every shorter prefix as a namespace, so the parent is
    // normally found.
    const RegisteredName* parent = Find(registered, path, count - 1);
    const std::string parentName = JoinNativePath(path, count - 1);
    const std::string owner = parent ? parent->owner : std::string("?");
    if (!nearest.empty()) {
        return "did you mean " + JoinNativePath(guess) + "? (" + parentName + " is registered by " + owner + ")";
    }
    return parentName + " (registered by " + owner + ") has no " + (wantNamespace ? "namespace " : "function ") +
           path[count - 1] + "; 'orvc names' lists every registered function";
}

}  // namespace

// The default count is the largest size_t, so the path's own length ends the loop. With count 2,
// A::B::C gives "A::B".
std::string JoinNativePath(const std::vector<std::string>& path, size_t count) {
    std::string joined;
    for (size_t i = 0; i < path.size() && i < count; ++i) joined += (i == 0 ? "" : "::") + path[i];
    return joined;
}

std::string NearestName(const std::string& name, const std::vector<std::string>& candidates) {
    const std::string lower = Lower(name);
    // One edit in three characters is tolerated, and at least one: a name of 2 letters allows 1,
    // one of 9 allows 3.
    const size_t limit = std::max<size_t>(1, name.size() / 3);
    std::string best;
    size_t bestScore = static_cast<size_t>(-1);
    for (const std::string& candidate : candidates) {
        if (candidate == name) continue;
        // Twice the distance of the lower-case forms, plus one when the two
        // differ in case too: "fill" is nearer to Fill than "Fil" is.
        const size_t distance = EditDistance(lower, Lower(candidate));
        if (distance > limit) continue;
        // For "fill", Fill scores 1 (distance 0, case differs), "fil" 2 and "Fil" 3. The strict
        // comparison below keeps the earlier candidate on a tie.
        const size_t score = distance * 2 + (EditDistance(name, candidate) != distance ? 1 : 0);
        if (score < bestScore) {
            best = candidate;
            bestScore = score;
        }
    }
    return best;
}

void ReportUnregisteredNames(const std::vector<NativeNameUse>& uses, const std::vector<RegisteredName>& registered,
                             bool unknownNamespacesAreErrors, CScriptErrorReporter& reporter,
                             std::vector<std::string>* unchecked) {
    std::vector<std::string> reportedNamespaces;
    for (const NativeNameUse& use : uses) {
        const std::vector<std::string>& path = use.path;
        // For A::B::F, counts 1 and 2 must be namespaces and count 3 a function. Each failure
        // leaves the loop, so one use gives at most one error.
        for (size_t count = 1; count <= path.size(); ++count) {
            const bool wantNamespace = count < path.size();
            const RegisteredName* found = Find(registered, path, count);
            if (found != nullptr && found->isNamespace == wantNamespace) continue;
            // A top-level name registered as a function is not unknown, so it still becomes an
            // error below.
            if (count == 1 && found == nullptr && !unknownNamespacesAreErrors) {
                if (unchecked && std::find(unchecked->begin(), unchecked->end(), path[0]) == unchecked->end()) {
                    unchecked->push_back(path[0]);
                }
                break;
            }
            const std::string name = JoinNativePath(path, count);
            // X::F and X::G with X unknown give one error, at the first use. Unknown functions
            // skip this test and are reported for each use.
            if (wantNamespace) {
                // One error for every use of an unknown namespace.
                if (std::find(reportedNamespaces.begin(), reportedNamespaces.end(), name) !=
                    reportedNamespaces.end()) {
                    break;
                }
                reportedNamespaces.push_back(name);
            }
            const std::string hint = HintFor(registered, path, count, wantNamespace, found);
            // Uses can come from different files, so the file is set before every report.
            reporter.SetFile(use.place.file);
            reporter.ReportAt(use.place.line, name + (wantNamespace ? msg::kUnregisteredNamespace
                                                                    : msg::kUnregisteredFunction),
                              hint.c_str());
            break;
        }
    }
}
