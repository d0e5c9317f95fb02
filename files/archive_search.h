// Finding the archive that stands for a requested file: the ".pak" of the
// nearest enclosing directory that exists. Only that innermost archive is
// searched; a miss there is final.
#pragma once

#include <string>

#include "plugin/orv_types.h"

namespace pak {

// Opens the innermost existing archive for request (relative to the current
// directory) and gives the part of request below the archive's directory.
// False when no enclosing directory has an archive (or request has no
// directory part). archivePath, when given, receives the archive's name.
// A folder whose archive would have a Windows device name ("com1.pak") has
// none: such a name is never opened.
bool OpenInnermostArchive(const std::string& request, OrvHandle* archive, std::string* relativeName,
                          std::string* archivePath = nullptr);

// Looks request up in its innermost archive: kFound with a new[] copy of the
// bytes, kNotFound, or kUnrecognised (the archive's header or index).
int LoadFromArchives(const std::string& request, uint8_t** data, uint32_t* size);

}  // namespace pak
