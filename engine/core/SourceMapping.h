#pragma once

#include <cstddef>
#include <cstdint>

// A source file mapped read-only into memory, followed by at least one page of zeros. A file
// cut short while it is mapped would raise SIGBUS at the first read of a page it lost: one
// handler for the process catches that for every mapping of this class alone, maps zero
// pages over the rest of the mapping (the bytes then read as zeros, as past the end of a
// file) and notes the fault in the mapping. A SIGBUS anywhere else goes to the handler that was
// there before, or takes its default action.
class SourceMapping {
public:
    SourceMapping() = default;
    SourceMapping(const SourceMapping&) = delete;
    SourceMapping& operator=(const SourceMapping&) = delete;
    ~SourceMapping() { Unmap(); }

    // Maps the first `length` bytes of fd; false when the file or the system refuses (the
    // caller then reads the file another way), and for no bytes at all.
    bool Map(int fd, uint64_t length);
    void Unmap() noexcept;

    // Null when nothing is mapped.
    const uint8_t* Data() const { return m_pData; }
    uint64_t Length() const { return m_nLength; }
    // What a read of a page met that the file could not give: None, the file cut short before
    // the page, or a page the file still has but could not read (a failing disk).
    enum class Fault { None, CutShort, Unreadable };
    Fault Faulted() const;

    // The pages of [from, to) read ahead into the mapping at once, or given back (they are
    // read again from the file at their next use); hints, whose failure changes nothing.
    void Populate(uint64_t from, uint64_t to) const;
    void Release(uint64_t from, uint64_t to) const;

    // For tests: while set, every Map fails, as on a file system that cannot map files.
    static void RefuseAll(bool refuse);

private:
    uint8_t* m_pData = nullptr;
    uint64_t m_nLength = 0;
    size_t m_nReserved = 0;
    // Where the signal handler finds this mapping.
    int m_nSlot = -1;
};
