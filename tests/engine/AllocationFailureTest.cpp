// Memory that runs out at any one allocation of a job ends that job alone: the job returns a
// failure (or its output, when the allocation was one it could do without), leaves no temporary
// file behind, and the next job on the same engine repairs its file.
#include <filesystem>
#include <string>

#include "AllocationCounter.h"
#include "EngineTestSupport.h"
#include "testsupport/PdfWriter.h"

namespace {

class AllocationFailure : public EngineTest {
protected:
    // The names in the output folder.
    std::vector<std::string> OutputEntries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(settings.strDestFolder))
            names.push_back(entry.path().filename().string());
        return names;
    }
};

TEST_F(AllocationFailure, EachFailedAllocationEndsOnlyItsJob)
{
    PdfWriter pdf;
    pdf.Object(1, "<</Type/Catalog/Pages 2 0 R>>");
    pdf.Object(2, "<</Type/Pages/Kids [3 0 R]/Count 1>>");
    pdf.Object(3, "<</Type/Page/Parent 2 0 R/MediaBox [0 0 200 200]>>");
    pdf.Xref("/Root 1 0 R");
    const std::string path = MakeSource(pdf.Bytes());
    const std::string output = settings.strDestFolder + "damaged.pdf";
    PDF_Repair engine;
    const size_t before = AllocationCounter::Allocations();
    ASSERT_TRUE(RunJob(path, engine).Written());
    const size_t perJob = AllocationCounter::Allocations() - before;
    ASSERT_GT(perJob, 10u);

    for (size_t n = 1; n <= perJob; ++n) {
        std::filesystem::remove(output);
        host.messages.clear();
        AllocationCounter::FailAllocation(AllocationCounter::Allocations() + n);
        RepairResult result;
        EXPECT_NO_THROW(result = engine.RepairFile(path, settings, host, progress)) << "allocation " << n;
        AllocationCounter::FailAllocation(0);
        if (!result.Written()) {
            EXPECT_EQ(result.outcome, RepairResult::Outcome::Failed) << "allocation " << n;
            EXPECT_NE(result.message, "") << "allocation " << n;
            EXPECT_EQ(OutputEntries(), std::vector<std::string>{}) << "allocation " << n << ": " << result.message;
        } else {
            EXPECT_EQ(OutputEntries(), std::vector<std::string>{"damaged.pdf"}) << "allocation " << n;
        }
        std::filesystem::remove(output);
        EXPECT_TRUE(RunJob(path, engine).Written()) << "the job after allocation " << n << ": " << lastJob.message;
    }
}

} // namespace
