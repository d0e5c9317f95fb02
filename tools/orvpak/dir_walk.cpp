#include "dir_walk.h"

#include <algorithm>

#if defined(_WIN32)
#include <direct.h>
#include <windows.h>
#else
#include <dirent.h>
#include <errno.h>
#include <sys/stat.h>
#endif

namespace orvpak {
namespace {

#if defined(_WIN32)
const char kSeparator = '\\';

bool Walk(const std::string& root, const std::string& prefix, std::vector<std::string>* names) {
    WIN32_FIND_DATAA found;
    std::string pattern = root + (prefix.empty() ? "" : "\\" + prefix) + "\\*";
    HANDLE search = FindFirstFileA(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
    bool ok = true;
    do {
        std::string name = found.cFileName;
        if (name == "." || name == "..") continue;
        std::string relative = prefix.empty() ? name : prefix + "\\" + name;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            ok = Walk(root, relative, names) && ok;
        } else {
            names->push_back(relative);
        }
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return ok;
}

bool MakeOne(const std::string& path) { return _mkdir(path.c_str()) == 0 || errno == EEXIST; }
#else
const char kSeparator = '/';

bool Walk(const std::string& root, const std::string& prefix, std::vector<std::string>* names) {
    std::string here = prefix.empty() ? root : root + "/" + prefix;
    DIR* dir = opendir(here.c_str());
    if (dir == nullptr) return false;
    bool ok = true;
    while (struct dirent* item = readdir(dir)) {
        std::string name = item->d_name;
        if (name == "." || name == "..") continue;
        std::string relative = prefix.empty() ? name : prefix + "/" + name;
        struct stat st;
        if (stat((root + "/" + relative).c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            ok = Walk(root, relative, names) && ok;
        } else if (S_ISREG(st.st_mode)) {
            names->push_back(relative);
        }
    }
    closedir(dir);
    return ok;
}

bool MakeOne(const std::string& path) { return mkdir(path.c_str(), 0755) == 0 || errno == EEXIST; }
#endif

}  // namespace

bool ListFiles(const std::string& root, std::vector<std::string>* names, std::string* error) {
    names->clear();
    if (!Walk(root, "", names)) {
        *error = "cannot read the directory " + root;
        return false;
    }
    for (std::string& name : *names) std::replace(name.begin(), name.end(), '/', '\\');
    std::sort(names->begin(), names->end());
    return true;
}

bool MakeDirectories(const std::string& path) {
    std::string built;
    for (size_t i = 0; i <= path.size(); ++i) {
        bool end = i == path.size() || path[i] == '\\' || path[i] == '/';
        if (end && !built.empty() && built.back() != ':' && built != std::string(1, kSeparator)) {
            if (!MakeOne(built)) return false;
        }
        if (i < path.size()) built += (path[i] == '\\' || path[i] == '/') ? kSeparator : path[i];
    }
    return true;
}

std::string JoinPath(const std::string& root, const std::string& relative) {
    std::string joined = root;
    if (!joined.empty() && joined.back() != '/' && joined.back() != '\\') joined += kSeparator;
    for (char c : relative) joined += (c == '\\' || c == '/') ? kSeparator : c;
    return joined;
}

}  // namespace orvpak
