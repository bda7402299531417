#include "core/SourceMapping.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A mapping the handler knows: its file pages are [begin, end); a free slot has begin 0. Only
// lock-free atomics, which a signal handler may read.
struct GuardedRange {
    std::atomic<uintptr_t> begin{0};
    std::atomic<uintptr_t> end{0};
    std::atomic<int> fd{-1};
    std::atomic<SourceMapping::Fault> fault{SourceMapping::Fault::None};
    std::atomic<bool> taken{false};
};

// More sources mapped at once than jobs run at once; past that, a source is read another way.
constexpr int kGuardedRanges = 64;
static_assert(std::atomic<SourceMapping::Fault>::is_always_lock_free && std::atomic<uintptr_t>::is_always_lock_free);
GuardedRange g_ranges[kGuardedRanges];
struct sigaction g_previous {};
std::once_flag g_handlerInstalled;
std::atomic<bool> g_refuseAll{false};
uintptr_t g_pageSize = 4096;
// Where a mapping starts: as large as the reader's windows and the system's blocks of pages
// mapped around a fault.
constexpr size_t kAligned = size_t{2} << 20;

// Not a fault in a mapping of ours: as if this handler were not there.
void PassOn(int signal, siginfo_t* info, void* context)
{
    if ((g_previous.sa_flags & SA_SIGINFO) && g_previous.sa_sigaction != nullptr) {
        g_previous.sa_sigaction(signal, info, context);
        return;
    }
    if (!(g_previous.sa_flags & SA_SIGINFO) && g_previous.sa_handler != SIG_DFL && g_previous.sa_handler != SIG_IGN) {
        g_previous.sa_handler(signal);
        return;
    }
    // The default action (a fault cannot be ignored): the faulting instruction runs again on
    // return and meets it; a signal sent by a process is sent again, to arrive on return.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(SIGBUS, &fallback, nullptr);
    if (info->si_code <= 0)
        ::raise(SIGBUS);
}

// Every call here is a plain system call or an atomic: safe inside a signal handler.
void OnBusError(int signal, siginfo_t* info, void* context)
{
    const int savedErrno = errno;
    // Only a fault has an address; a signal sent by a process is never ours.
    const uintptr_t address = info->si_code > 0 ? reinterpret_cast<uintptr_t>(info->si_addr) : 0;
    for (GuardedRange& range : g_ranges) {
        const uintptr_t begin = range.begin.load(std::memory_order_acquire);
        const uintptr_t end = range.end.load(std::memory_order_acquire);
        if (begin == 0 || address < begin || address >= end)
            continue;
        // The file lost this page: cut short, all past its new end went too. From the page (or
        // the new end, when before it) on, the mapping reads as zeros now, so that a pass that
        // goes on, forward or backward, meets no fault again.
        uintptr_t page = address & ~(g_pageSize - 1);
        SourceMapping::Fault fault = SourceMapping::Fault::Unreadable;
        struct stat now {};
        if (::fstat(range.fd.load(), &now) == 0 && now.st_size >= 0
            && static_cast<uintptr_t>(now.st_size) <= address - begin) {
            const uintptr_t kept = (static_cast<uintptr_t>(now.st_size) + g_pageSize - 1) & ~(g_pageSize - 1);
            page = std::min(page, begin + kept);
            fault = SourceMapping::Fault::CutShort;
        }
        if (::mmap(reinterpret_cast<void*>(page), end - page, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0)
            != MAP_FAILED) {
            range.fault.store(fault, std::memory_order_release);
            errno = savedErrno;
            return;
        }
        break;
    }
    errno = savedErrno;
    PassOn(signal, info, context);
}

void InstallHandler()
{
    g_pageSize = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    struct sigaction action {};
    action.sa_sigaction = OnBusError;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGBUS, &action, &g_previous);
}

int TakeSlot(int fd, uintptr_t begin, uintptr_t end)
{
    for (int slot = 0; slot < kGuardedRanges; ++slot) {
        bool free = false;
        if (!g_ranges[slot].taken.compare_exchange_strong(free, true))
            continue;
        g_ranges[slot].fault.store(SourceMapping::Fault::None);
        g_ranges[slot].fd.store(fd);
        g_ranges[slot].end.store(end, std::memory_order_release);
        g_ranges[slot].begin.store(begin, std::memory_order_release);
        return slot;
    }
    return -1;
}

uint64_t RoundUp(uint64_t n, uint64_t page)
{
    return (n + page - 1) / page * page;
}

} // namespace

void SourceMapping::RefuseAll(bool refuse)
{
    g_refuseAll = refuse;
}

bool SourceMapping::Map(int fd, uint64_t length)
{
    Unmap();
    if (length == 0 || g_refuseAll)
        return false;
    std::call_once(g_handlerInstalled, InstallHandler);
    if (length > SIZE_MAX - 2 * g_pageSize - kAligned)
        return false;
    const size_t fileBytes = static_cast<size_t>(RoundUp(length, g_pageSize));
    // Zeros first, a page more than the file needs, then the file over all but that last page:
    // the bytes past the end read as zeros, also where the length is a whole number of pages.
    // The file starts on a boundary of kAligned bytes: the system maps the pages around a fault
    // in aligned blocks of memory, which then never reach past a window of the reader into one
    // whose pages it does not give back.
    const size_t reserved = fileBytes + g_pageSize;
    void* area = ::mmap(nullptr, reserved + kAligned, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (area == MAP_FAILED)
        return false;
    auto* base = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(area) + kAligned - 1) & ~(kAligned - 1));
    const auto before = static_cast<size_t>(base - static_cast<uint8_t*>(area));
    if (before > 0)
        ::munmap(area, before);
    ::munmap(base + reserved, kAligned - before);
    if (::mmap(base, static_cast<size_t>(length), PROT_READ, MAP_PRIVATE | MAP_FIXED, fd, 0) == MAP_FAILED) {
        ::munmap(base, reserved);
        return false;
    }
    const auto begin = reinterpret_cast<uintptr_t>(base);
    m_nSlot = TakeSlot(fd, begin, begin + fileBytes);
    if (m_nSlot < 0) {
        ::munmap(base, reserved);
        return false;
    }
    ::madvise(base, fileBytes, MADV_SEQUENTIAL);
    m_pData = base;
    m_nLength = length;
    m_nReserved = reserved;
    return true;
}

void SourceMapping::Unmap() noexcept
{
    if (!m_pData)
        return;
    GuardedRange& range = g_ranges[m_nSlot];
    range.begin.store(0, std::memory_order_release);
    ::munmap(m_pData, m_nReserved);
    range.end.store(0);
    range.taken.store(false);
    m_pData = nullptr;
    m_nLength = 0;
    m_nReserved = 0;
    m_nSlot = -1;
}

SourceMapping::Fault SourceMapping::Faulted() const
{
    return m_pData ? g_ranges[m_nSlot].fault.load(std::memory_order_acquire) : Fault::None;
}

namespace {

// The whole pages of the mapping that [from, to) touches, as madvise takes them.
template <typename Advise>
void AdvisePages(const uint8_t* data, uint64_t length, uint64_t from, uint64_t to, Advise advise)
{
    to = std::min(to, length);
    if (!data || from >= to)
        return;
    const uint64_t first = from / g_pageSize * g_pageSize;
    advise(const_cast<uint8_t*>(data) + first, static_cast<size_t>(RoundUp(to, g_pageSize) - first));
}

} // namespace

void SourceMapping::Populate(uint64_t from, uint64_t to) const
{
#if defined(MADV_POPULATE_READ)
    AdvisePages(m_pData, m_nLength, from, to, [](void* at, size_t n) { ::madvise(at, n, MADV_POPULATE_READ); });
#else
    (void)from;
    (void)to;
#endif
}

void SourceMapping::Release(uint64_t from, uint64_t to) const
{
    AdvisePages(m_pData, m_nLength, from, to, [](void* at, size_t n) { ::madvise(at, n, MADV_DONTNEED); });
}
