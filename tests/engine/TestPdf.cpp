/*
 * Runs command-line PDF tools through the shell, so that tests can judge a repaired file by what
 * other programs read from it. Every call goes through one helper that returns exit status and
 * text; the fixture's checks use both, while the view built for comparing files keeps the text
 * alone. The fixture's checks read the file that lastJob.outputPath names, so a repair has to come
 * before them.
 */
#include "TestPdf.h"

#include "tests/RequiredTools.h"

#include <cstdio>
#include <sstream>
#include <sys/wait.h>

std::pair<int, std::string> RunCommand(const std::string& command)
{
    std::string output;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return {-1, ""};
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    // The pipe is read to its end first, so the command can't block on a full pipe while pclose
    // waits for it.
    int status = ::pclose(pipe);
    // A command that exits with 3 gives 3; one ended by a signal gives -1, as a failed popen does.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

// The status is that of cat and is dropped: a tool that fails just yields less text, or none.
std::string Output(const std::string& command)
{
    return RunCommand(command + " 2>/dev/null | cat").second;
}

std::string ReaderView(const std::string& path)
{
    const std::string quoted = "'" + path + "'";
    std::string view;
    std::istringstream info(Output("pdfinfo -f 1 -l 100 " + quoted));
    for (std::string line; std::getline(info, line);) {
        for (const char* key :
             {"Pages:", "Title:", "Author:", "Subject:", "Creator:", "Producer:", "Tagged:", "Form:"}) {
            if (line.rfind(key, 0) == 0)
                view += line + "\n";
        }
        // The space keeps "Pages:" out, which the keys above have already added.
        if (line.rfind("Page ", 0) == 0)
            view += line + "\n";
    }
    view += "text:\n" + Output("pdftotext " + quoted + " -");
    view += "outline:\n" + Output("mutool show " + quoted + " outline");
    view += "labels and fields:\n" + Output("qpdf --json --json-key=pagelabels --json-key=acroform " + quoted);
    return view;
}

void ReaderCheckedTest::SetUp()
{
    EngineTest::SetUp();
    if (RunCommand("command -v qpdf && command -v pdfinfo && command -v pdftotext").first != 0)
        DOVREL_GTEST_SKIP_OR_FAIL("qpdf and poppler-utils (pdfinfo, pdftotext) are needed");
}

void ReaderCheckedTest::ExpectReadable(const std::string& bytes, int pages, const std::vector<std::string>& texts)
{
    RepairRun run = Repair(bytes);
    ASSERT_EQ(run.result, 1);
    auto [checkStatus, checkText] = RunCommand("qpdf --check '" + lastJob.outputPath + "'");
    EXPECT_EQ(checkStatus, 0) << checkText;
    auto [infoStatus, infoText] = RunCommand("pdfinfo '" + lastJob.outputPath + "'");
    EXPECT_EQ(infoStatus, 0) << infoText;
    size_t count = infoText.find("Pages:");
    ASSERT_NE(count, std::string::npos) << infoText;
    // Skips the six characters of "Pages:"; stoi passes over the padding and stops after the
    // digits.
    EXPECT_EQ(std::stoi(infoText.substr(count + 6)), pages) << infoText;
    if (texts.empty())
        return;
    auto [textStatus, text] = RunCommand("pdftotext '" + lastJob.outputPath + "' -");
    EXPECT_EQ(textStatus, 0) << text;
    for (const std::string& expected : texts)
        EXPECT_NE(text.find(expected), std::string::npos) << expected << " not in:\n" << text;
}

void ReaderCheckedTest::ExpectPageTexts(const std::vector<std::string>& texts)
{
    auto trimmed = [](std::string text) {
        const char* blanks = " \t\r\n\f";
        text.erase(0, text.find_first_not_of(blanks));
        // For text of blanks alone the first erase empties it, and here npos + 1 wraps to 0, so
        // the result is "".
        text.erase(text.find_last_not_of(blanks) + 1);
        return text;
    };
    for (size_t page = 1; page <= texts.size(); ++page) {
        const std::string number = std::to_string(page);
        auto [status, text] =
            RunCommand("pdftotext -f " + number + " -l " + number + " '" + lastJob.outputPath + "' -");
        EXPECT_EQ(status, 0) << text;
        EXPECT_EQ(trimmed(text), texts[page - 1]) << "page " << page;
    }
}

std::string TextLines(const std::string& word, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text +=
            "BT /F1 12 Tf 72 " + std::to_string(700 - 12 * i) + " Td (" + word + " " + std::to_string(i) + ") Tj ET\n";
    return text;
}
