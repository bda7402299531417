#pragma once

#include <string>
#include <utility>
#include <vector>

#include "EngineTestSupport.h"
#include "testsupport/PdfWriter.h"

// Lines of page text, as a content stream holds them: "word 0", "word 1", ... down the page.
std::string TextLines(const std::string& word, int count);

// Runs a shell command; returns its exit status and its standard output and error.
std::pair<int, std::string> RunCommand(const std::string& command);
// Runs a command and gives what it printed on its standard output alone.
std::string Output(const std::string& command);
// What the readers show of a document, one aspect a line (a test compares two of these): the
// pages with their sizes, the document information, the text, the outline, labels and form.
// Needs mutool besides the tools ReaderCheckedTest needs.
std::string ReaderView(const std::string& path);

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
