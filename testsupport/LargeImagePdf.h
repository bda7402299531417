#pragma once

#include <string>

// Writes at path a one-page PDF whose page shows one grey image of `mebibytes` MiB, deflated
// about 27 to 1: a source of a few megabytes per hundred MiB whose stream takes a repair long to
// check. Made from one deflated block repeated, so even a large one is quick to write. False when
// the file cannot be written.
bool WriteLargeImagePdf(const std::string& path, int mebibytes);
