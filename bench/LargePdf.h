#pragma once

#include <cstdint>
#include <string>

// What was written into a large test PDF.
struct LargePdfFacts {
    uint64_t bytes = 0;
    int pages = 0;
    int objects = 0;
};

// Writes a PDF of about `megabytes` MB at path: pages with text content and one picture each
// (stream data that looks like compressed bytes), then a cross-reference table whose offsets
// are all wrong and no startxref, the way a broken transfer leaves a file.
LargePdfFacts WriteLargeDamagedPdf(const std::string& path, uint64_t megabytes);
