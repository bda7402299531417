#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/FileIdentity.h"
#include "engine/SourceFile.h"

// The output of a repair job: created or truncated, write-only, locked exclusively, written
// through a buffer. Write failures end the job (JobAbort).
class OutputFile {
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();

    // Creates the file, or truncates it when it exists. Fails, leaving an existing file as it
    // was, when the file cannot be opened or locked, when it is not a regular file, or when it
    // is the file `source` (writing it would destroy the source).
    bool Create(const std::string& path, const FileIdentity& source);

    void Write(const uint8_t* data, size_t n);
    void Write(std::string_view text);
    // Appends up to n bytes of `source` from offset, copied inside the kernel; returns how many
    // were copied (fewer at the source's end, or none where the file systems cannot do it:
    // the caller then copies the rest itself).
    uint64_t CopyFrom(const SourceFile& source, uint64_t offset, uint64_t n);
    // Bytes written so far: the offset the next byte gets.
    uint64_t Position() const { return m_nPosition; }

    // Writes what is buffered and closes; false when that fails. Also used after a failed or
    // ended job, where the result does not matter: the partial output stays on disk.
    bool Close();
    bool IsOpen() const { return m_fd >= 0; }

private:
    void Flush();

    int m_fd = -1;
    uint64_t m_nPosition = 0;
    std::vector<uint8_t> m_buffer;
};
