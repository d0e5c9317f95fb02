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
// directory part).
bool OpenInnermostArchive(const std::string& request, OrvHandle* archive, std::string* relativeName);

// Looks request up in its innermost archive: kFound with a new[] copy of the
// bytes, kNotFound, or kUnrecognised (the archive's header or index).
int LoadFromArchives(const std::string& request, uint8_t** data, uint32_t* size);

}  // namespace pak
