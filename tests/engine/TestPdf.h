#pragma once

#include <string>
#include <utility>
#include <vector>

#include "EngineTestSupport.h"
#include "testsupport/PdfWriter.h"

// Runs a shell command; returns its exit status and its standard output and error.
std::pair<int, std::string> RunCommand(const std::string& command);

// Repairs PDFs made in the tests and opens the results with other readers: qpdf must find no
// fault, pdfinfo must count the pages and pdftotext must find the texts. Skipped when the
// tools are missing, failed when they are required (tests/RequiredTools.h).
class ReaderCheckedTest : public EngineTest {
protected:
    void SetUp() override;
    void ExpectReadable(const std::string& bytes, int pages, const std::vector<std::string>& texts = {});
    // The text of each page of the last output, page by page, white space at the ends aside.
    void ExpectPageTexts(const std::vector<std::string>& texts);
};
