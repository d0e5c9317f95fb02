/*
 * Carries out one orvpak command line. Run takes the first argument as the command and hands the
 * rest to Create, List, Extract or Cat, whose return value becomes the exit status. List and
 * Extract both get their index from ReadArchive, while Cat goes through CFile, which finds a path
 * on disk or inside an archive. Extract works in two stages: names, clashes and links are checked
 * for the whole archive first, and only then are folders made and files written. That order must
 * stay, because its refusals promise that nothing was extracted.
 */
#include "commands.h"

#include <map>

#include "dir_walk.h"
#include "entry_path.h"
#include "app/text_helpers.h"
#include "files/archive_search.h"
#include "files/device_names.h"
#include "files/pak_reader.h"
#include "files/pak_writer.h"
#include "platform/os.h"
#include "plugin/CFile.h"

namespace orvpak {
namespace {

// Goes to err with status 64 on misuse, but to out with status 0 when help is asked for.
const char kUsage[] =
    "usage: orvpak create [--layout fixed|variable] OUT.pak DIR\n"
    "       orvpak list [--sizes] ARCHIVE\n"
    "       orvpak extract ARCHIVE DEST\n"
    "       orvpak cat PATH\n";

// Returns the status as well, so a command can leave with a single return statement.
int Usage(FILE* err) {
    fputs(kUsage, err);
    return kExitUsage;
}

// False (after saying so) when the file name of path is a Windows device
// name: opening "com1.pak" would reach the serial port, not a file.
bool NotADevice(const std::string& path, FILE* err) {
    if (!devname::EndsInDeviceName(path)) return true;
    fprintf(err, "orvpak: %s: \"%s\" is a Windows device name (like CON, AUX, NUL, COM1 or LPT1), not a file\n",
            path.c_str(), devname::LastComponent(path).c_str());
    return false;
}

// Sorts the arguments into the layout and two paths, lets ListFiles name what lies under DIR,
// pairs each name with its path on disk and leaves the writing to WriteArchive. A folder that
// cannot be listed ends the command before WriteArchive is reached.
int Create(const std::vector<std::string>& args, FILE* out, FILE* err) {
    pak::Layout layout = pak::Layout::kVariable;
    std::vector<std::string> rest;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--layout") {
            // When --layout is the last word it has no value, and args[++i] would read past the
            // end.
            if (i + 1 >= args.size()) return Usage(err);
            const std::string& value = args[++i];
            if (value == "fixed") {
                layout = pak::Layout::kFixed;
            } else if (value == "variable") {
                layout = pak::Layout::kVariable;
            } else {
                fprintf(err, "orvpak: unknown layout '%s' (fixed or variable)\n", value.c_str());
                return kExitUsage;
            }
        } else {
            // An unknown option lands here too: "--foo OUT.pak DIR" makes three words, so the
            // count below turns it into a usage error.
            rest.push_back(args[i]);
        }
    }
    if (rest.size() != 2) return Usage(err);
    const std::string& archive = rest[0];
    const std::string& dir = rest[1];
    if (!NotADevice(archive, err)) return kExitFailed;
    std::vector<std::string> names;
    std::string error;
    if (!ListFiles(dir, &names, &error)) {
        fprintf(err, "orvpak: %s\n", error.c_str());
        return kExitFailed;
    }
    std::vector<pak::SourceFile> files;
    for (const std::string& name : names) {
        std::string path = JoinPath(dir, name);
        // Compared as text, after JoinPath has put in the platform's separators: DIR "game" and
        // archive "game/out.pak" both give "game/out.pak", so an archive left by an earlier run is
        // not packed into the new one.
        if (path == JoinPath("", archive)) continue;  // the archive itself, when written inside DIR
        files.push_back({name, path});
    }
    // An empty string means success; otherwise it holds the reason.
    error = pak::WriteArchive(archive, layout, files);
    if (!error.empty()) {
        fprintf(err, "orvpak: %s: %s\n", archive.c_str(), error.c_str());
        return kExitFailed;
    }
    (void)out;
    return kExitOk;
}

// Opens an archive and reads its index; reports problems on err.
int ReadArchive(const std::string& path, OrvHandle* handle, std::vector<pak::Entry>* entries, FILE* err) {
    *handle = ORV_INVALID_HANDLE;
    if (!NotADevice(path, err)) return kExitFailed;
    *handle = os::FileOpen(path.c_str(), ORV_GENERIC_READ, ORV_OPEN_EXISTING, ORV_FILE_SHARE_READ,
                           ORV_FILE_ATTRIBUTE_NORMAL);
    if (*handle == ORV_INVALID_HANDLE) {
        fprintf(err, "orvpak: %s: cannot open\n", path.c_str());
        return kExitFailed;
    }
    pak::Layout layout;
    if (pak::ReadIndex(*handle, &layout, entries) != pak::kFound) {
        fprintf(err, "orvpak: %s: not a .pak archive (unrecognised header or damaged index)\n", path.c_str());
        // Closed and reset here, so a caller that gets a status other than kExitOk has no handle
        // to close.
        os::FileClose(*handle);
        *handle = ORV_INVALID_HANDLE;
        // Status 2 sets a file that is no readable archive apart from one that could not be
        // opened, which gives 1.
        return kExitUnrecognised;
    }
    // From here on the open handle belongs to the caller, which has to close it on every way out.
    return kExitOk;
}

int List(const std::vector<std::string>& args, FILE* out, FILE* err) {
    bool sizes = false;
    std::vector<std::string> rest;
    for (const std::string& arg : args) {
        if (arg == "--sizes") {
            sizes = true;
        } else {
            // As in Create, an unknown option counts as a path and fails the count below. --sizes
            // itself may stand before or after the archive.
            rest.push_back(arg);
        }
    }
    if (rest.size() != 1) return Usage(err);
    OrvHandle archive;
    std::vector<pak::Entry> entries;
    int status = ReadArchive(rest[0], &archive, &entries, err);
    if (status != kExitOk) return status;
    // The index is already in entries and no file data are needed, so the archive can be closed
    // before printing.
    os::FileClose(archive);
    for (const pak::Entry& entry : entries) {
        // A name may hold terminal escape sequences: never printed raw.
        const std::string name = PrintableName(entry.name);
        if (sizes) {
            // Name, tab, then the size in bytes as a plain decimal number: an entry of 1500 bytes
            // ends in a tab and 1500.
            fprintf(out, "%s\t%u\n", name.c_str(), (unsigned)entry.size);
        } else {
            fprintf(out, "%s\n", name.c_str());
        }
    }
    return kExitOk;
}

// Replaces a file that already stands at path. The folder must exist, which Extract sees to
// beforehand.
bool WriteWholeFile(const std::string& path, const uint8_t* data, uint32_t size) {
    OrvHandle file = os::FileOpen(path.c_str(), ORV_GENERIC_WRITE, ORV_CREATE_ALWAYS, 0, ORV_FILE_ATTRIBUTE_NORMAL);
    if (file == ORV_INVALID_HANDLE) return false;
    OrvDword done = 0;
    // A write that stores fewer bytes than asked counts as a failure, even when the call itself
    // succeeds. The part already written stays on disk.
    bool ok = os::FileWrite(file, data, size, &done) && done == size;
    os::FileClose(file);
    return ok;
}

// Two entries Windows would write to one file (names that differ only in
// case, or in trailing dots and spaces), or an entry that would be a file
// where another needs a folder: the message, else empty.
std::string FindClash(const std::vector<pak::Entry>& entries, const std::vector<std::string>& relatives) {
    // files holds the key of each entry seen so far, folders the key of each parent folder those
    // entries need. Both are filled while looping, so a clash is found at the later of the two
    // entries, whichever comes first.
    std::map<std::string, size_t> files, folders;  // key -> index of the entry that needs it
    for (size_t i = 0; i < relatives.size(); ++i) {
        const std::string key = SameFileKey(relatives[i]);
        auto same = files.find(key);
        if (same != files.end()) {
            return "entries " + PrintableName(entries[same->second].name) + " and " + PrintableName(entries[i].name) +
                   " would be written to the same file (on Windows names differ neither in case nor in trailing "
                   "dots and spaces)";
        }
        // Catches "a\b" followed by "a": the first entry has put "a" into folders, and the second
        // wants it as a file.
        auto folder = folders.find(key);
        if (folder != folders.end()) {
            return "entry " + PrintableName(entries[folder->second].name) + " needs a folder where entry " +
                   PrintableName(entries[i].name) + " is a file";
        }
        files[key] = i;
        // Visits the parent folders from the outside in: "a\b\c" gives "a", then "a\b", and not
        // the full key. This catches the opposite order, "a" followed by "a\b".
        for (size_t cut = key.find('\\'); cut != std::string::npos; cut = key.find('\\', cut + 1)) {
            const std::string folder = key.substr(0, cut);
            auto file = files.find(folder);
            if (file != files.end()) {
                return "entry " + PrintableName(entries[i].name) + " needs a folder where entry " +
                       PrintableName(entries[file->second].name) + " is a file";
            }
            // emplace keeps an index that is already there, so the message names the first entry
            // that needed the folder.
            folders.emplace(folder, i);
        }
    }
    return std::string();
}

// The first part of DEST\relative below DEST that is a symbolic link (writing
// through it could land outside DEST); empty when there is none.
std::string LinkOnTheWay(const std::string& dest, const std::string& relative) {
    // For "a\b.txt" the first round tests DEST\a; the second finds no further backslash, so cut
    // becomes npos, substr returns the whole name and DEST\a\b.txt is tested as the last part.
    // DEST itself is not tested.
    for (size_t cut = 0; cut != std::string::npos;) {
        cut = relative.find('\\', cut + 1);
        const std::string path = JoinPath(dest, relative.substr(0, cut));
        if (IsLink(path)) return path;
    }
    return std::string();
}

// The archive stays open to the end, because the last loop reads the data entry by entry. Each
// return after a successful ReadArchive therefore has to close it first.
int Extract(const std::vector<std::string>& args, FILE* out, FILE* err) {
    if (args.size() != 2) return Usage(err);
    const std::string& dest = args[1];
    if (!NotADevice(dest, err)) return kExitFailed;
    OrvHandle archive;
    std::vector<pak::Entry> entries;
    int status = ReadArchive(args[0], &archive, &entries, err);
    if (status != kExitOk) return status;

    // Every name is checked before anything is written.
    std::vector<std::string> relatives, paths;
    for (const pak::Entry& entry : entries) {
        std::string relative, reason;
        // One refused name ends the command instead of being skipped. This also keeps relatives
        // and paths at the same indexes as entries, which FindClash and the loops below rely on.
        if (!SafeRelativePath(entry.name, &relative, &reason)) {
            fprintf(err, "orvpak: %s: refusing entry %s: %s; nothing extracted\n", args[0].c_str(),
                    PrintableName(entry.name).c_str(), reason.c_str());
            os::FileClose(archive);
            return kExitFailed;
        }
        relatives.push_back(relative);
        paths.push_back(JoinPath(dest, relative));
    }
    std::string problem = FindClash(entries, relatives);
    if (!problem.empty()) {
        fprintf(err, "orvpak: %s: %s; nothing extracted\n", args[0].c_str(), problem.c_str());
        os::FileClose(archive);
        return kExitFailed;
    }
    // A loop of its own, ahead of all writing, so that a link in the way of the last entry is
    // found before the first file is written.
    for (size_t i = 0; i < relatives.size(); ++i) {
        const std::string link = LinkOnTheWay(dest, relatives[i]);
        if (link.empty()) continue;
        fprintf(err, "orvpak: %s is a symbolic link: refusing to write entry %s through it; nothing extracted\n",
                link.c_str(), PrintableName(entries[i].name).c_str());
        os::FileClose(archive);
        return kExitFailed;
    }

    status = kExitOk;
    for (size_t i = 0; i < entries.size() && status == kExitOk; ++i) {
        const std::string& path = paths[i];
        const size_t cut = textutil::LastPathSeparator(path);
        // For "out/a/b.txt" this makes "out" and "out/a", so DEST need not exist beforehand.
        if (cut != std::string::npos && !MakeDirectories(path.substr(0, cut))) {
            fprintf(err, "orvpak: cannot create the directory for %s\n", path.c_str());
            status = kExitFailed;
            break;
        }
        // Null at the start of each round, so the delete[] below has no effect when no buffer was
        // handed back.
        uint8_t* data = nullptr;
        if (pak::ReadEntryData(archive, entries[i], &data) != pak::kFound) {
            fprintf(err, "orvpak: %s: the data of %s lie outside the archive\n", args[0].c_str(),
                    PrintableName(entries[i].name).c_str());
            status = kExitFailed;
        } else if (!WriteWholeFile(path, data, entries[i].size)) {
            fprintf(err, "orvpak: cannot write %s\n", path.c_str());
            status = kExitFailed;
        }
        // Reached after a failed read or write too, since those only set status; the loop
        // condition then stops. Files written in earlier rounds stay in DEST.
        delete[] data;
    }
    os::FileClose(archive);
    (void)out;
    return status;
}

// For a name the engine's lookup did not deliver: the archive that has an
// entry for it (whose data then do not lie inside the archive); empty when
// no archive has one.
std::string ArchiveWithUnreadableEntry(const std::string& name) {
    OrvHandle archive = ORV_INVALID_HANDLE;
    std::string relative, archivePath;
    if (!pak::OpenInnermostArchive(name, &archive, &relative, &archivePath)) return std::string();
    pak::Entry entry{};
    // Asks the index only and reads no data, so an entry whose data cannot be reached is still
    // found here.
    const bool listed = pak::FindEntry(archive, relative, &entry) == pak::kFound;
    os::FileClose(archive);
    return listed ? archivePath : std::string();
}

int Cat(const std::vector<std::string>& args, FILE* out, FILE* err) {
    if (args.size() != 1) return Usage(err);
    if (!NotADevice(args[0], err)) return kExitFailed;
    CFile file;
    int result = file.OpenRead(args[0].c_str(), false);
    if (result == CFile::kNotFound) {
        // kNotFound does not tell a missing entry from one with unreachable data, so the index is
        // asked again: a listed entry gives status 2, a missing one gives 1.
        const std::string damaged = ArchiveWithUnreadableEntry(args[0]);
        if (!damaged.empty()) {
            fprintf(err, "orvpak: %s: the archive %s is damaged: the entry's data lie outside it\n", args[0].c_str(),
                    damaged.c_str());
            return kExitUnrecognised;
        }
        fprintf(err, "orvpak: %s: not found on disk or in its archive\n", args[0].c_str());
        return kExitFailed;
    }
    if (result != CFile::kOk) {
        fprintf(err, "orvpak: %s: its archive is not a .pak archive (unrecognised header or damaged index)\n",
                args[0].c_str());
        return kExitUnrecognised;
    }
    // An empty file skips fwrite and succeeds with no output. With an item size of 1 fwrite
    // returns a byte count, so a short write shows as a difference from GetSize.
    if (file.GetSize() > 0 && fwrite(file.GetData(), 1, file.GetSize(), out) != file.GetSize()) {
        fprintf(err, "orvpak: cannot write the output\n");
        return kExitFailed;
    }
    fflush(out);
    return kExitOk;
}

}  // namespace

int Run(const std::vector<std::string>& args, FILE* out, FILE* err) {
    // Has to come first: without arguments, args.begin() + 1 would lie beyond the end.
    if (args.empty()) return Usage(err);
    std::vector<std::string> rest(args.begin() + 1, args.end());
    const std::string& command = args[0];
    if (command == "create") return Create(rest, out, err);
    if (command == "list") return List(rest, out, err);
    if (command == "extract") return Extract(rest, out, err);
    if (command == "cat") return Cat(rest, out, err);
    if (command == "--help" || command == "-h" || command == "help") {
        fputs(kUsage, out);
        return kExitOk;
    }
    fprintf(err, "orvpak: unknown command '%s'\n", command.c_str());
    return Usage(err);
}

}  // namespace orvpak
