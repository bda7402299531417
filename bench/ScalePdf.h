#pragma once

#include <cstdint>
#include <string>

// Writes a damaged PDF of `pages` pages at path, about bytesPerPage bytes a page (at least
// about 450), so that files of different sizes have the same density: each page has a content stream and a font of its
// own (three objects a page), the pages hang from a two-level tree of /Kids arrays, and the
// cross-reference table at the end has wrong offsets. Returns the bytes written.
uint64_t WriteScalePdf(const std::string& path, int pages, size_t bytesPerPage);

// Writes a file of the benchmarks' dense kind at path, about `megabytes` MB: pages of about 495
// bytes, three objects of about 165 bytes each. Returns the number of pages.
int WriteDensePdf(const std::string& path, double megabytes);
