#include "commands.h"

#include "dir_walk.h"
#include "entry_path.h"
#include "app/text_helpers.h"
#include "files/pak_reader.h"
#include "files/pak_writer.h"
#include "platform/os.h"
#include "plugin/CFile.h"

namespace orvpak {
namespace {

const char kUsage[] =
    "usage: orvpak create [--layout fixed|variable] OUT.pak DIR\n"
    "       orvpak list [--sizes] ARCHIVE\n"
    "       orvpak extract ARCHIVE DEST\n"
    "       orvpak cat PATH\n";

int Usage(FILE* err) {
    fputs(kUsage, err);
    return kExitUsage;
}

int Create(const std::vector<std::string>& args, FILE* out, FILE* err) {
    pak::Layout layout = pak::Layout::kVariable;
    std::vector<std::string> rest;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--layout") {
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
            rest.push_back(args[i]);
        }
    }
    if (rest.size() != 2) return Usage(err);
    const std::string& archive = rest[0];
    const std::string& dir = rest[1];
    std::vector<std::string> names;
    std::string error;
    if (!ListFiles(dir, &names, &error)) {
        fprintf(err, "orvpak: %s\n", error.c_str());
        return kExitFailed;
    }
    std::vector<pak::SourceFile> files;
    for (const std::string& name : names) {
        std::string path = JoinPath(dir, name);
        if (path == JoinPath("", archive)) continue;  // the archive itself, when written inside DIR
        files.push_back({name, path});
    }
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
    *handle = os::FileOpen(path.c_str(), ORV_GENERIC_READ, ORV_OPEN_EXISTING, ORV_FILE_SHARE_READ,
                           ORV_FILE_ATTRIBUTE_NORMAL);
    if (*handle == ORV_INVALID_HANDLE) {
        fprintf(err, "orvpak: %s: cannot open\n", path.c_str());
        return kExitFailed;
    }
    pak::Layout layout;
    if (pak::ReadIndex(*handle, &layout, entries) != pak::kFound) {
        fprintf(err, "orvpak: %s: not a .pak archive (unrecognised header or damaged index)\n", path.c_str());
        os::FileClose(*handle);
        *handle = ORV_INVALID_HANDLE;
        return kExitUnrecognised;
    }
    return kExitOk;
}

int List(const std::vector<std::string>& args, FILE* out, FILE* err) {
    bool sizes = false;
    std::vector<std::string> rest;
    for (const std::string& arg : args) {
        if (arg == "--sizes") {
            sizes = true;
        } else {
            rest.push_back(arg);
        }
    }
    if (rest.size() != 1) return Usage(err);
    OrvHandle archive;
    std::vector<pak::Entry> entries;
    int status = ReadArchive(rest[0], &archive, &entries, err);
    if (status != kExitOk) return status;
    os::FileClose(archive);
    for (const pak::Entry& entry : entries) {
        if (sizes) {
            fprintf(out, "%s\t%u\n", entry.name.c_str(), (unsigned)entry.size);
        } else {
            fprintf(out, "%s\n", entry.name.c_str());
        }
    }
    return kExitOk;
}

bool WriteWholeFile(const std::string& path, const uint8_t* data, uint32_t size) {
    OrvHandle file = os::FileOpen(path.c_str(), ORV_GENERIC_WRITE, ORV_CREATE_ALWAYS, 0, ORV_FILE_ATTRIBUTE_NORMAL);
    if (file == ORV_INVALID_HANDLE) return false;
    OrvDword done = 0;
    bool ok = os::FileWrite(file, data, size, &done) && done == size;
    os::FileClose(file);
    return ok;
}

int Extract(const std::vector<std::string>& args, FILE* out, FILE* err) {
    if (args.size() != 2) return Usage(err);
    const std::string& dest = args[1];
    OrvHandle archive;
    std::vector<pak::Entry> entries;
    int status = ReadArchive(args[0], &archive, &entries, err);
    if (status != kExitOk) return status;

    // Every name is checked before anything is written.
    std::vector<std::string> paths;
    for (const pak::Entry& entry : entries) {
        std::string relative, reason;
        if (!SafeRelativePath(entry.name, &relative, &reason)) {
            fprintf(err, "orvpak: %s: refusing entry '%s': %s; nothing extracted\n", args[0].c_str(),
                    entry.name.c_str(), reason.c_str());
            os::FileClose(archive);
            return kExitFailed;
        }
        paths.push_back(JoinPath(dest, relative));
    }
    status = kExitOk;
    for (size_t i = 0; i < entries.size() && status == kExitOk; ++i) {
        const std::string& path = paths[i];
        const size_t cut = textutil::LastPathSeparator(path);
        if (cut != std::string::npos && !MakeDirectories(path.substr(0, cut))) {
            fprintf(err, "orvpak: cannot create the directory for %s\n", path.c_str());
            status = kExitFailed;
            break;
        }
        uint8_t* data = nullptr;
        if (pak::ReadEntryData(archive, entries[i], &data) != pak::kFound) {
            fprintf(err, "orvpak: %s: the data of '%s' lie outside the archive\n", args[0].c_str(),
                    entries[i].name.c_str());
            status = kExitFailed;
        } else if (!WriteWholeFile(path, data, entries[i].size)) {
            fprintf(err, "orvpak: cannot write %s\n", path.c_str());
            status = kExitFailed;
        }
        delete[] data;
    }
    os::FileClose(archive);
    (void)out;
    return status;
}

int Cat(const std::vector<std::string>& args, FILE* out, FILE* err) {
    if (args.size() != 1) return Usage(err);
    CFile file;
    int result = file.OpenRead(args[0].c_str(), false);
    if (result == CFile::kNotFound) {
        fprintf(err, "orvpak: %s: not found on disk or in its archive\n", args[0].c_str());
        return kExitFailed;
    }
    if (result != CFile::kOk) {
        fprintf(err, "orvpak: %s: its archive is not a .pak archive (unrecognised header or damaged index)\n",
                args[0].c_str());
        return kExitUnrecognised;
    }
    if (file.GetSize() > 0 && fwrite(file.GetData(), 1, file.GetSize(), out) != file.GetSize()) {
        fprintf(err, "orvpak: cannot write the output\n");
        return kExitFailed;
    }
    fflush(out);
    return kExitOk;
}

}  // namespace

int Run(const std::vector<std::string>& args, FILE* out, FILE* err) {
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
