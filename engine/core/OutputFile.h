#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/FileIdentity.h"
#include "core/SourceFile.h"

// The output of a repair job. It is written into a temporary file of its own in the folder of
// the final name, locked exclusively and written through a buffer, and takes the final name
// only once it is whole: a failed or ended job never leaves a cut file under that name, and a
// file already there keeps its bytes until the new one replaces it. Write failures end the
// job (JobAbort).
class OutputFile {
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();

    // Creates a new temporary file beside `path` (nothing at `path` is touched); false when
    // the folder does not take it.
    bool Create(const std::string& path, const FileIdentity& source);

    void Write(const uint8_t* data, size_t n);
    void Write(std::string_view text);
    // Appends up to n bytes of `source` from offset, copied inside the kernel; returns how many
    // were copied (fewer at the source's end, or none where the file systems cannot do it:
    // the caller then copies the rest itself).
    uint64_t CopyFrom(const SourceFile& source, uint64_t offset, uint64_t n);
    // Bytes written so far: the offset the next byte gets.
    uint64_t Position() const { return m_nPosition; }

    // Writes what is buffered, puts the file on the disk, closes it and gives it the final
    // name: over what is there with bReplace, else only while the name is free, in one step; a
    // file that took the name during the job is replaced only when replaceTaken() says so, and
    // otherwise stays (NameTaken() then tells). False when any of that fails, or when the final
    // name has meanwhile become the source: the temporary file is then removed and the final
    // name keeps what it had.
    bool Commit(bool bReplace, const std::function<bool()>& replaceTaken);
    bool NameTaken() const { return m_bNameTaken; }
    // The last Commit found the final name given to the source (by any of its names).
    bool NameIsSource() const { return m_bNameIsSource; }
    // The system's error number of the last Commit that failed on a system call, else 0.
    int CommitError() const { return m_nCommitError; }
    // Closes and removes the temporary file after a failed or ended job.
    void Discard();
    bool IsOpen() const { return m_fd >= 0; }

    // Removes the temporary file of the output being written, if any. Only async-signal-safe
    // calls: for a signal handler that ends the process at once.
    static void RemovePendingTemporary() noexcept;
    // The path of that temporary file; null when there is none.
    static const char* PendingTemporary() noexcept;

    // Told when a temporary file has been created (its path, before a byte goes into it) and
    // when a temporary file has taken its final name: dovrel-repair's workers report the path
    // to the run that started them, and an end signal after the name waits for the file's
    // line. Each call comes right after the step it tells of, with signals held back, so that a
    // signal handler sees either both or neither; keep them short. Null members: nobody is told.
    struct Watcher {
        void (*created)(const char* temporaryPath) = nullptr;
        void (*named)() = nullptr;
    };
    static void SetWatcher(const Watcher& watcher);

private:
    void Flush();
    bool TakeFreeName();
    // Counts bytes the kernel took, and starts putting them on the disk a window at a time.
    void HandedOver(uint64_t n);
    // Writes what is buffered (and with bSync puts it on the disk) and closes.
    bool CloseFile(bool bSync);

    int m_fd = -1;
    uint64_t m_nPosition = 0;
    // Bytes the kernel took, and where the next window to put on the disk starts.
    uint64_t m_nHandedOver = 0;
    uint64_t m_nWritebackStart = 0;
    int m_nCommitError = 0;
    bool m_bNameTaken = false;
    bool m_bNameIsSource = false;
    std::vector<uint8_t> m_buffer;
    std::string m_strFinalPath;
    std::string m_strTempPath;
    FileIdentity m_sourceIdentity;
};
