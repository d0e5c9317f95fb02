/*
 * Lists the files below a folder as sorted names with backslashes, and supplies the path helpers
 * that creating and extracting archives use. ListFiles resolves the root and starts WalkFolder,
 * which calls itself for each subfolder; one Walk passed along carries the names, the folders now
 * open and the error. Each platform has its own RealPath, Inside, WalkFolder and MakeOne, with the
 * shared functions at the end built on them, so a rule changed in one WalkFolder usually has to
 * change in the other. The first bad name or link fails the whole listing.
 */
#include "dir_walk.h"

#include <errno.h>
#include <stdlib.h>

#include <algorithm>

#include "entry_path.h"
#include "files/device_names.h"

#if defined(_WIN32)
#include <direct.h>
#include <windows.h>
#else
#include <dirent.h>
#include <sys/stat.h>
#endif

namespace orvpak {
namespace {

// Why a name found in a folder cannot go into a game; empty when it can.
std::string NameProblem(const std::string& name) {
    // ListFiles turns "/" into a backslash later, so on a system that allows backslashes in names
    // a file "a\b" would become the same entry as "b" in folder "a".
    if (name.find('\\') != std::string::npos) {
        return "the name holds a backslash, which Windows reads as a folder separator; rename it";
    }
    // WalkFolder asks this for folders as well as files, so a folder with a device name also stops
    // the walk.
    if (devname::IsDeviceName(name)) {
        return "\"" + name +
               "\" is a Windows device name (like CON, PRN, AUX, NUL, COM1 or LPT1, with any extension), which "
               "Windows opens as a device, not as a file; rename it";
    }
    return std::string();
}

// What one walk found and, once it stops, why.
struct Walk {
    std::string root;                 // as given
    std::string realRoot;             // root with every link resolved
    // Used as a stack: WalkFolder pushes its folder before reading entries and pops it on leaving,
    // so it holds the chain from the root down to the current folder.
    std::vector<std::string> open;    // resolved paths of the folders being listed
    std::vector<std::string>* names;  // what was found, relative to root
    std::string error;

    // Returns false so that a caller can record the message and set its result in one expression.
    bool Fail(const std::string& message) {
        error = message;
        return false;
    }
};

#if defined(_WIN32)
const char kSeparator = '\\';

// Ignores letter case, as Windows file names do.
bool SamePath(const std::string& a, const std::string& b) { return lstrcmpiA(a.c_str(), b.c_str()) == 0; }

// path with every link and junction resolved; empty when it cannot be.
std::string RealPath(const std::string& path) {
    // Access 0 is enough to ask for the path. FILE_FLAG_BACKUP_SEMANTICS is needed to open a
    // folder, and without FILE_FLAG_OPEN_REPARSE_POINT the handle refers to a link's target.
    HANDLE h = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return std::string();
    char buffer[4096];
    DWORD n = GetFinalPathNameByHandleA(h, buffer, sizeof buffer, FILE_NAME_NORMALIZED);
    CloseHandle(h);
    // When the buffer is too small the call returns the size it needs, so n >= sizeof buffer means
    // nothing usable was stored.
    if (n == 0 || n >= sizeof buffer) return std::string();
    // The path comes with the "\\?\" prefix, so it should be compared only with other results of
    // RealPath.
    return std::string(buffer, n);
}

bool Inside(const std::string& real, const std::string& realRoot) {
    if (real.size() < realRoot.size() || !SamePath(real.substr(0, realRoot.size()), realRoot)) return false;
    // The match must end at a folder boundary: with root "C:\game", "C:\game2\x" has "2" after the
    // matching part and is outside. A drive root already ends in a backslash, hence the last test.
    // realRoot must not be empty, which ListFiles ensures.
    return real.size() == realRoot.size() || real[realRoot.size()] == '\\' || realRoot.back() == '\\';
}

bool WalkFolder(Walk& walk, const std::string& prefix, const std::string& realHere) {
    WIN32_FIND_DATAA found;
    const std::string here = prefix.empty() ? walk.root : walk.root + "\\" + prefix;
    HANDLE search = FindFirstFileA((here + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        // A folder without any entry counts as listed and adds no names; other errors end the
        // walk.
        return GetLastError() == ERROR_FILE_NOT_FOUND || walk.Fail("cannot read the directory " + here);
    }
    walk.open.push_back(realHere);
    bool ok = true;
    do {
        const std::string name = found.cFileName;
        if (name == "." || name == "..") continue;
        const std::string relative = prefix.empty() ? name : prefix + "\\" + name;
        const std::string path = walk.root + "\\" + relative;
        const std::string shown = PrintableName(path);  // names may hold control characters
        const std::string problem = NameProblem(name);
        if (!problem.empty()) {
            ok = walk.Fail(shown + ": " + problem);
            break;
        }
        const bool folder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        std::string real = realHere + "\\" + name;
        // Every file is resolved, not only reparse points: Wine shows a
        // symbolic link to a file of the host as a plain file.
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) || !folder) {
            real = RealPath(path);
            if (real.empty()) {
                ok = walk.Fail(shown + " is a link whose target cannot be opened");
                break;
            }
            if (!Inside(real, walk.realRoot)) {
                ok = walk.Fail(shown + " is a link to " + real + ", outside " + walk.root +
                               "; only what lies inside the folder is packed");
                break;
            }
            // With "game" and "game\a" open, a link in "game\a" that leads to "game" matches here.
            // A link to a folder that is not open passes, and its files are listed under the
            // link's name too.
            for (const std::string& open : walk.open) {
                if (folder && SamePath(open, real)) {
                    ok = walk.Fail(shown + " is a link to a folder that contains it, which would never end");
                    break;
                }
            }
            // The break above leaves only the for loop; this one leaves the walk of the folder.
            if (!ok) break;
        }
        if (folder) {
            ok = WalkFolder(walk, relative, real);
        } else {
            walk.names->push_back(relative);
        }
    } while (ok && FindNextFileA(search, &found));
    // The failures above break instead of returning, so the search is closed and the stack popped
    // on every path.
    FindClose(search);
    walk.open.pop_back();
    return ok;
}

bool MakeOne(const std::string& path) { return _mkdir(path.c_str()) == 0 || errno == EEXIST; }
#else
const char kSeparator = '/';

std::string RealPath(const std::string& path) {
    // Given a null buffer, realpath allocates the result with malloc, hence the copy and the free.
    char* resolved = realpath(path.c_str(), nullptr);
    if (resolved == nullptr) return std::string();
    std::string real = resolved;
    free(resolved);
    return real;
}

bool Inside(const std::string& real, const std::string& realRoot) {
    // Without this case "/home" would be refused, because the character after the matching "/" is
    // "h" and not a separator.
    if (realRoot == "/") return true;
    return real.compare(0, realRoot.size(), realRoot) == 0 &&
           (real.size() == realRoot.size() || real[realRoot.size()] == '/');
}

bool WalkFolder(Walk& walk, const std::string& prefix, const std::string& realHere) {
    const std::string here = prefix.empty() ? walk.root : walk.root + "/" + prefix;
    DIR* dir = opendir(here.c_str());
    if (dir == nullptr) return walk.Fail("cannot read the directory " + here);
    walk.open.push_back(realHere);
    bool ok = true;
    while (struct dirent* item = readdir(dir)) {
        const std::string name = item->d_name;
        if (name == "." || name == "..") continue;
        const std::string relative = prefix.empty() ? name : prefix + "/" + name;
        const std::string path = walk.root + "/" + relative;
        const std::string shown = PrintableName(path);  // names may hold control characters
        const std::string problem = NameProblem(name);
        if (!problem.empty()) {
            ok = walk.Fail(shown + ": " + problem);
            break;
        }
        struct stat st;
        // lstat describes a link itself, which is what makes the S_ISLNK test below possible.
        if (lstat(path.c_str(), &st) != 0) {
            ok = walk.Fail("cannot read " + shown);
            break;
        }
        std::string real = realHere + "/" + name;
        if (S_ISLNK(st.st_mode)) {
            // Followed only while it stays inside the folder being packed.
            real = RealPath(path);
            // stat overwrites st with the target's data, so the folder and file tests further down
            // judge what the link leads to.
            if (real.empty() || stat(path.c_str(), &st) != 0) {
                ok = walk.Fail(shown + " is a symbolic link to something that does not exist");
                break;
            }
            if (!Inside(real, walk.realRoot)) {
                ok = walk.Fail(shown + " is a symbolic link to " + real + ", outside " + walk.root +
                               "; only what lies inside the folder is packed");
                break;
            }
            if (S_ISDIR(st.st_mode) && std::find(walk.open.begin(), walk.open.end(), real) != walk.open.end()) {
                ok = walk.Fail(shown + " is a symbolic link to a folder that contains it, which would never end");
                break;
            }
        }
        if (S_ISDIR(st.st_mode)) {
            ok = WalkFolder(walk, relative, real);
            // Leaves the loop at once, so that the message from the subfolder is not overwritten
            // by a later one.
            if (!ok) break;
        } else if (S_ISREG(st.st_mode)) {
            // Neither folder nor regular file, such as a socket or a pipe, means no entry and no
            // error.
            walk.names->push_back(relative);
        }
    }
    closedir(dir);
    walk.open.pop_back();
    return ok;
}

// An existing path counts as success, which lets MakeDirectories run over levels that are already
// there.
bool MakeOne(const std::string& path) { return mkdir(path.c_str(), 0755) == 0 || errno == EEXIST; }
#endif

}  // namespace

// names is emptied at the start and again on failure, so the caller gets the full list or none.
bool ListFiles(const std::string& root, std::vector<std::string>* names, std::string* error) {
    names->clear();
    Walk walk;
    walk.root = root;
    walk.realRoot = RealPath(root);
    walk.names = names;
    if (walk.realRoot.empty()) {
        *error = "cannot read the directory " + root;
        return false;
    }
    if (!WalkFolder(walk, "", walk.realRoot)) {
        names->clear();
        *error = walk.error;
        return false;
    }
    for (std::string& name : *names) std::replace(name.begin(), name.end(), '/', '\\');
    // Sorted after the separators are changed, so the result does not depend on the order in which
    // the system returns entries.
    std::sort(names->begin(), names->end());
    return true;
}

bool IsLink(const std::string& path) {
#if defined(_WIN32)
    const DWORD attributes = GetFileAttributesA(path.c_str());
    // A path that does not exist is no link; this is the usual case when extracting into a new
    // folder.
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return true;
    // Wine shows a symbolic link to a file of the host as a plain file: it
    // is one when the file it resolves to is not where it stands.
    const size_t cut = path.find_last_of("\\/");
    const std::string parent = RealPath(cut == std::string::npos ? std::string(".") : path.substr(0, cut));
    const std::string real = RealPath(path);
    // When either path cannot be resolved the answer is true, so the caller refuses to write
    // there.
    return parent.empty() || real.empty() || !SamePath(real, parent + "\\" + path.substr(cut + 1));
#else
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
#endif
}

// Makes each level in turn: "out/a" makes "out" at the separator and "out/a" at the end of the
// text. An empty path makes nothing and succeeds.
bool MakeDirectories(const std::string& path) {
    std::string built;
    for (size_t i = 0; i <= path.size(); ++i) {
        bool end = i == path.size() || path[i] == '\\' || path[i] == '/';
        // Skips a bare drive such as "C:" and a lone leading separator, which are not folders to
        // be made.
        if (end && !built.empty() && built.back() != ':' && built != std::string(1, kSeparator)) {
            if (!MakeOne(built)) return false;
        }
        if (i < path.size()) built += (path[i] == '\\' || path[i] == '/') ? kSeparator : path[i];
    }
    return true;
}

// Changes the separators in relative only; root is kept as given. An empty root adds no separator,
// so JoinPath("", p) just converts p, as Create uses it.
std::string JoinPath(const std::string& root, const std::string& relative) {
    std::string joined = root;
    if (!joined.empty() && joined.back() != '/' && joined.back() != '\\') joined += kSeparator;
    for (char c : relative) joined += (c == '\\' || c == '/') ? kSeparator : c;
    return joined;
}

}  // namespace orvpak
