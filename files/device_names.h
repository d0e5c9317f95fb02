// Names that Windows opens as devices instead of files: "aux.txt" is the
// serial port AUX, "nul" the null device, wherever they stand. Every name
// that comes from outside the program (archive entries, files found in a
// folder, names a script or a plug-in list gives) is checked against this
// one rule before it reaches the file system, on every platform, so that a
// game made on one system behaves the same on Windows.
#pragma once

#include <string>

namespace devname {

// True when component (one file or folder name, no separators) is a device
// name: CON, PRN, AUX, NUL, COM0-COM9, LPT0-LPT9, COM and LPT with the
// superscript digits 1, 2 and 3 (as one ANSI byte of the western code page
// or in UTF-8), CONIN$ and CONOUT$; in any case, followed by an extension
// or not (only the part before the first '.' counts), and with trailing
// spaces and dots ignored.
bool IsDeviceName(const std::string& component);

// The last component of path ('\\' and '/' both separate).
std::string LastComponent(const std::string& path);

// True when the last component of path is a device name.
bool EndsInDeviceName(const std::string& path);

// The first component of path that is a device name; empty when none is.
std::string FirstDeviceComponent(const std::string& path);

}  // namespace devname
