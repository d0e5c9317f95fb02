// Identifiers shared by the resource script and the code that uses them.
#pragma once

// WM_COMMAND id of the Alt+Enter accelerator: toggles full screen.
#define ORV_ID_TOGGLE_FULL_SCREEN 40001
