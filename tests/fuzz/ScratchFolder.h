#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A private folder for the fuzz targets' files, made once per process under $TMPDIR (or /tmp)
// and removed when the process ends normally.
class ScratchFolder {
public:
    static ScratchFolder& Get();

    // The folder's path followed by name.
    std::string Path(const std::string& name) const { return m_path + "/" + name; }

private:
    ScratchFolder();
    ~ScratchFolder();

    std::string m_path;
};

// Writes the bytes as the file at path, replacing what was there; false when that fails.
bool WriteWholeFile(const std::string& path, const uint8_t* data, size_t size);
// The file's bytes, or "" when it cannot be read.
std::string ReadWholeFile(const std::string& path);
// Up to n bytes of the file from offset, or "" when it cannot be read.
std::string ReadFilePart(const std::string& path, uint64_t offset, size_t n);
