// dialogprobe.exe: finds a dialog box (window class "#32770") that a running
// program shows, reports what a player would read on it and presses one of
// its buttons. The end-to-end tests use it on Orvane.exe's message boxes.
//
//   dialogprobe (--exe NAME | --pid N) [--timeout SECONDS] [--press BUTTON]
//
//   --exe NAME        any process whose executable file is NAME (no folder,
//                     case ignored)
//   --pid N           the process with that Windows process id
//   --timeout S       how long to wait for the dialog (default 30 s)
//   --press BUTTON    ok, cancel, yes, no, or none (default): the button to
//                     press once the dialog is found
//
// Prints one line of JSON, UTF-8, on standard output:
//   {"found":true,"caption":"...","text":"...","owned":false,
//    "buttons":[{"id":1,"text":"OK"}],"pressed":"ok","closed":true}
// "text" joins the texts of the dialog's static controls with "\n";
// "owned" says whether the dialog has an owner window; "closed" whether it
// went away after the press.
//
// Exit code: 0 found (and, with --press, pressed and closed); 1 no dialog
// within the timeout; 2 bad arguments; 3 found, but the button is missing or
// the dialog stayed open.
// <windows.h> first: <tlhelp32.h> needs its types.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <tlhelp32.h>

#include <string>
#include <vector>

namespace {

enum ExitCode { kFound = 0, kNotFound = 1, kUsage = 2, kPressFailed = 3 };

struct Options {
    std::wstring exe;
    DWORD pid = 0;
    bool byPid = false;
    double timeoutSeconds = 30;
    std::string press = "none";
};

struct Button {
    int id;
    std::string text;
};

struct DialogInfo {
    HWND hwnd = nullptr;
    bool owned = false;
    std::string caption;
    std::string text;
    std::vector<Button> buttons;
};

std::string ToUtf8(const std::wstring& text) {
    if (text.empty()) return std::string();
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], size, nullptr, nullptr);
    return out;
}

std::wstring FromAnsi(const char* text) {
    const int size = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (size <= 1) return std::wstring();
    std::wstring out(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text, -1, &out[0], size);
    out.resize(static_cast<size_t>(size - 1));
    return out;
}

// The window's text, asked of its own thread: the dialog belongs to another
// process, whose modal loop answers sent messages.
std::wstring WindowText(HWND hwnd) {
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(hwnd, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 2000, &length)) return std::wstring();
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutW(hwnd, WM_GETTEXT, static_cast<WPARAM>(text.size()), reinterpret_cast<LPARAM>(&text[0]),
                             SMTO_ABORTIFHUNG, 2000, &copied)) {
        return std::wstring();
    }
    text.resize(static_cast<size_t>(copied));
    return text;
}

std::wstring ClassName(HWND hwnd) {
    wchar_t name[64] = L"";
    GetClassNameW(hwnd, name, 64);
    return name;
}

std::vector<DWORD> ProcessIds(const Options& options) {
    std::vector<DWORD> ids;
    if (options.byPid) {
        ids.push_back(options.pid);
        return ids;
    }
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return ids;
    PROCESSENTRY32W entry;
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        if (_wcsicmp(entry.szExeFile, options.exe.c_str()) == 0) ids.push_back(entry.th32ProcessID);
    }
    CloseHandle(snapshot);
    return ids;
}

struct Search {
    const std::vector<DWORD>* ids;
    HWND found;
};

BOOL CALLBACK FindDialog(HWND hwnd, LPARAM param) {
    Search* search = reinterpret_cast<Search*>(param);
    if (!IsWindowVisible(hwnd) || ClassName(hwnd) != L"#32770") return TRUE;
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    for (DWORD id : *search->ids) {
        if (id == pid) {
            search->found = hwnd;
            return FALSE;
        }
    }
    return TRUE;
}

BOOL CALLBACK CollectControl(HWND hwnd, LPARAM param) {
    DialogInfo* info = reinterpret_cast<DialogInfo*>(param);
    const std::wstring cls = ClassName(hwnd);
    if (_wcsicmp(cls.c_str(), L"Static") == 0) {
        const std::string text = ToUtf8(WindowText(hwnd));
        if (!text.empty()) {
            if (!info->text.empty()) info->text += "\n";
            info->text += text;
        }
    } else if (_wcsicmp(cls.c_str(), L"Button") == 0 && IsWindowVisible(hwnd)) {
        info->buttons.push_back(Button{GetDlgCtrlID(hwnd), ToUtf8(WindowText(hwnd))});
    }
    return TRUE;
}

DialogInfo Describe(HWND dialog) {
    DialogInfo info;
    info.hwnd = dialog;
    info.owned = GetWindow(dialog, GW_OWNER) != nullptr;
    info.caption = ToUtf8(WindowText(dialog));
    EnumChildWindows(dialog, CollectControl, reinterpret_cast<LPARAM>(&info));
    return info;
}

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    char escaped[8];
                    snprintf(escaped, sizeof escaped, "\\u%04x", c);
                    out += escaped;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}

int ButtonId(const std::string& name) {
    if (name == "ok") return IDOK;
    if (name == "cancel") return IDCANCEL;
    if (name == "yes") return IDYES;
    if (name == "no") return IDNO;
    return 0;
}

bool Wait(double seconds, bool (*done)(void*), void* context) {
    const DWORD start = GetTickCount();
    const DWORD limit = static_cast<DWORD>(seconds * 1000);
    for (;;) {
        if (done(context)) return true;
        if (GetTickCount() - start >= limit) return false;
        Sleep(50);
    }
}

// Presses the button the way a click does: the dialog gets the button's
// WM_COMMAND notification. True when the dialog went away afterwards.
bool Press(const DialogInfo& info, int id) {
    HWND button = GetDlgItem(info.hwnd, id);
    PostMessageW(info.hwnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
    HWND dialog = info.hwnd;
    return Wait(10, [](void* h) { return !IsWindow(static_cast<HWND>(h)); }, dialog);
}

bool ParseOptions(int argc, char** argv, Options* options) {
    bool target = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) return false;
        const char* value = argv[++i];
        if (arg == "--exe") {
            options->exe = FromAnsi(value);
            target = !options->exe.empty();
        } else if (arg == "--pid") {
            options->pid = static_cast<DWORD>(strtoul(value, nullptr, 10));
            options->byPid = target = true;
        } else if (arg == "--timeout") {
            options->timeoutSeconds = atof(value);
        } else if (arg == "--press") {
            options->press = value;
            if (options->press != "none" && ButtonId(options->press) == 0) return false;
        } else {
            return false;
        }
    }
    return target;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, &options)) {
        fprintf(stderr,
                "usage: dialogprobe (--exe NAME | --pid N) [--timeout SECONDS] [--press ok|cancel|yes|no|none]\n");
        return kUsage;
    }

    struct Context {
        const Options* options;
        HWND found;
    } context = {&options, nullptr};
    const bool found = Wait(
        options.timeoutSeconds,
        [](void* p) {
            Context* c = static_cast<Context*>(p);
            const std::vector<DWORD> ids = ProcessIds(*c->options);
            if (ids.empty()) return false;
            Search search = {&ids, nullptr};
            EnumWindows(FindDialog, reinterpret_cast<LPARAM>(&search));
            c->found = search.found;
            return search.found != nullptr;
        },
        &context);
    if (!found) {
        fputs("{\"found\":false}\n", stdout);
        return kNotFound;
    }

    const DialogInfo info = Describe(context.found);
    int result = kFound;
    std::string pressed = "none";
    bool closed = false;
    if (options.press != "none") {
        const int id = ButtonId(options.press);
        if (GetDlgItem(info.hwnd, id) == nullptr) {
            result = kPressFailed;
        } else {
            pressed = options.press;
            closed = Press(info, id);
            if (!closed) result = kPressFailed;
        }
    }

    std::string line = "{\"found\":true,\"caption\":" + JsonString(info.caption) + ",\"text\":" +
                       JsonString(info.text) + ",\"owned\":" + (info.owned ? "true" : "false") + ",\"buttons\":[";
    for (size_t i = 0; i < info.buttons.size(); ++i) {
        if (i != 0) line += ",";
        line += "{\"id\":" + std::to_string(info.buttons[i].id) + ",\"text\":" + JsonString(info.buttons[i].text) +
                "}";
    }
    line += "],\"pressed\":" + JsonString(pressed) + ",\"closed\":" + (closed ? "true" : "false") + "}\n";
    // Binary: the line is UTF-8 and must reach the file byte for byte.
    _setmode(_fileno(stdout), _O_BINARY);
    fwrite(line.data(), 1, line.size(), stdout);
    fflush(stdout);
    return result;
}
