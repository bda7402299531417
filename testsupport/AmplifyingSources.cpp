/*
 * Builds PDF sources in memory without a cross-reference table or trailer, leaving a reader to
 * find the objects by scanning.
 */
#include "testsupport/AmplifyingSources.h"

#include "testsupport/PdfWriter.h"

std::string ManyObjectStreamsSource(int streams, size_t objectBytes)
{
    std::string array = "[";
    // The 3 leaves room for "0 " and the closing bracket: a limit of 10 gives four zeros and
    // exactly 10 bytes.
    while (array.size() + 3 <= objectBytes)
        array += "0 ";
    array += "]";
    std::string source = "%PDF-1.5\n4 0 obj\n<</Type/Page>>\nendobj\n";
    for (int i = 0; i < streams; ++i) {
        // Object number and offset; /First is this text's length, 6 for "100 0 ", where the array
        // begins.
        const std::string index = std::to_string(100 + i) + " 0 ";
        const std::string data = Deflate(index + array);
        source += std::to_string(1000 + i) + " 0 obj\n<</Type/ObjStm/N 1/First " + std::to_string(index.size())
                  + "/Filter/FlateDecode/Length " + std::to_string(data.size()) + ">>\nstream\n" + data
                  + "\nendstream\nendobj\n";
    }
    return source;
}

std::string HighestNumberSource()
{
    return "%PDF-1.4\n8388607 0 obj\n<</Type/Page>>\nendobj\n";
}
