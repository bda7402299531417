// Every input the fuzzers kept (corpus/<target>/) and every input that once failed
// (crashes/<target>/) runs through its target again, with no fuzzer needed.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FuzzTargets.h"
#include "ScratchFolder.h"

namespace {

namespace fs = std::filesystem;

fs::path FuzzFolder()
{
    return DOVREL_FUZZ_FOLDER;
}

std::vector<fs::path> InputsOf(const std::string& target)
{
    std::vector<fs::path> inputs;
    for (const char* kind : {"corpus", "crashes"}) {
        fs::path folder = FuzzFolder() / kind / target;
        if (!fs::is_directory(folder))
            continue;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
            if (entry.is_regular_file())
                inputs.push_back(entry.path());
        }
    }
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

class FuzzReplay : public ::testing::TestWithParam<std::string> {};

TEST_P(FuzzReplay, EveryKeptInputPasses)
{
    const FuzzTarget* target = FindFuzzTarget(GetParam());
    ASSERT_NE(target, nullptr);
    std::vector<fs::path> inputs = InputsOf(GetParam());
    // Every target has a corpus: an empty list means the folder went missing.
    ASSERT_FALSE(inputs.empty()) << "no inputs under " << FuzzFolder() << " for " << GetParam();
    for (const fs::path& input : inputs) {
        std::string bytes = ReadWholeFile(input.string());
        EXPECT_EQ(target->entry(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), "") << input.string();
    }
}

std::vector<std::string> TargetNames()
{
    std::vector<std::string> names;
    for (const FuzzTarget& target : FuzzTargets())
        names.emplace_back(target.name);
    return names;
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay, ::testing::ValuesIn(TargetNames()),
                         [](const ::testing::TestParamInfo<std::string>& test) { return test.param; });

} // namespace
