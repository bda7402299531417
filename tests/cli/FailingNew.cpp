// Preloaded into a program by its tests: the allocation through operator new numbered
// DOVREL_FAIL_NEW_AT (counted from main, 1 the first) fails as memory running out does, once.
// With DOVREL_COUNT_NEW_INTO, the number of allocations made in main goes into that file at exit.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <new>

namespace {

std::atomic<bool> g_inMain{false};
std::atomic<long> g_count{0};
long g_failAt = 0;

using MainFunction = int (*)(int, char**, char**);
MainFunction g_main = nullptr;

int CountingMain(int argc, char** argv, char** env)
{
    const char* failAt = std::getenv("DOVREL_FAIL_NEW_AT");
    g_failAt = failAt ? std::atol(failAt) : 0;
    g_inMain = true;
    const int status = g_main(argc, argv, env);
    g_inMain = false;
    if (const char* countInto = std::getenv("DOVREL_COUNT_NEW_INTO")) {
        if (FILE* file = std::fopen(countInto, "w")) {
            std::fprintf(file, "%ld\n", g_count.load());
            std::fclose(file);
        }
    }
    return status;
}

void* Allocate(std::size_t n)
{
    if (g_inMain && ++g_count == g_failAt)
        throw std::bad_alloc();
    if (void* p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}

} // namespace

extern "C" int __libc_start_main(MainFunction main, int argc, char** argv, void (*init)(), void (*fini)(),
                                 void (*rtldFini)(), void* stackEnd)
{
    using Start = int (*)(MainFunction, int, char**, void (*)(), void (*)(), void (*)(), void*);
    auto start = reinterpret_cast<Start>(::dlsym(RTLD_NEXT, "__libc_start_main"));
    g_main = main;
    return start(CountingMain, argc, argv, init, fini, rtldFini, stackEnd);
}

void* operator new(std::size_t n)
{
    return Allocate(n);
}

void* operator new[](std::size_t n)
{
    return Allocate(n);
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete[](void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
