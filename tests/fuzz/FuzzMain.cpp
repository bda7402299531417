// The libFuzzer entry of one target, named at build time by DOVREL_FUZZ_TARGET.
#include <cstdio>
#include <cstdlib>

#include "FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const FuzzTarget* target = FindFuzzTarget(DOVREL_FUZZ_TARGET);
    if (!target) {
        std::fprintf(stderr, "no fuzz target named %s\n", DOVREL_FUZZ_TARGET);
        std::abort();
    }
    std::string fault = target->entry(data, size);
    if (!fault.empty()) {
        // The fuzzer keeps the input that made a check fail, as it keeps a crash.
        std::fprintf(stderr, "%s: %s\n", DOVREL_FUZZ_TARGET, fault.c_str());
        std::abort();
    }
    return 0;
}
