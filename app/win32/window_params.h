// WindowParams: how the main window is created. CWindowApp::Run fills it with
// the defaults below and its PrepareWindow may adjust it before CWindow::Create.
#pragma once

#include <windows.h>

#include <string>

struct WindowParams {
    // Empty: the scripts set the title later.
    std::string title;
    std::string className = "Zentari Class";
    // A fixed-size frame with a caption, a system menu and a minimise box.
    DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    // Windows chooses the initial place and size; the client size is set by
    // the scripts.
    int x = CW_USEDEFAULT;
    int y = CW_USEDEFAULT;
    int width = CW_USEDEFAULT;
    int height = CW_USEDEFAULT;
    HMENU menu = nullptr;
};
