#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/FileIdentity.h"
#include "core/SourceMapping.h"

// The source of a repair job: opened read-only and locked exclusively, so that no other
// program that honours the lock can use it during the job, and mapped into memory where the
// file system allows it.
class SourceFile {
public:
    SourceFile() = default;
    SourceFile(const SourceFile&) = delete;
    SourceFile& operator=(const SourceFile&) = delete;
    ~SourceFile();

    // False when the file cannot be opened, is not a regular file (a folder, FIFO, device) or
    // another process holds its lock; OpenError then tells the system's error number (0 for a
    // FIFO, socket or device, which the system would open).
    bool Open(const std::string& path);
    int OpenError() const { return m_nOpenError; }
    void Close();
    bool IsOpen() const { return m_fd >= 0; }

    // The length the file has now.
    uint64_t Length() const;
    // True while the file is as Open found it: the same length and modification time, and still
    // the file its path names (one deleted meanwhile keeps its bytes for us), and no read of its
    // mapping met a page it lost. When not, `error` receives the system's error number if a look
    // at the file failed (EIO for a page of the mapping that could not be read), else 0.
    bool Unchanged(int& error) const;
    FileIdentity Identity() const;
    // Reads up to n bytes at offset; returns the bytes read (fewer at the end of the file,
    // none at or past it), or -1 when the read itself fails.
    int64_t ReadAt(uint64_t offset, uint8_t* out, size_t n) const;
    int Descriptor() const { return m_fd; }
    // The file's bytes as Open found them, when it could map them (Data() is null otherwise).
    const SourceMapping& Mapping() const { return m_mapping; }

private:
    int m_fd = -1;
    int m_nOpenError = 0;
    // What Open found.
    std::string m_strPath;
    int64_t m_nOpenedSize = 0;
    int64_t m_nOpenedMtimeSec = 0;
    int64_t m_nOpenedMtimeNsec = 0;
    SourceMapping m_mapping;
};
