// The Open dialog's answer comes in the order of the names in its name field, whatever order its
// rows were selected in.

#include "platform/OpenFilesPicker.h"

#include <gtest/gtest.h>

namespace {

struct OrderCase {
    const char* name;
    QStringList selected;
    QString typed;
    QStringList expected;
};

class OpenFilesOrder : public testing::TestWithParam<OrderCase> {};

TEST_P(OpenFilesOrder, FollowsTheNameField)
{
    const OrderCase& c = GetParam();
    EXPECT_EQ(OrderAsTyped(c.selected, c.typed, "/d"), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, OpenFilesOrder,
                         testing::Values(
                             // The rows came to be selected in another order than the names were typed.
                             OrderCase{"quotedNames",
                                       {"/d/a.pdf", "/d/b.pdf", "/d/empty.pdf", "/d/notes.pdf", "/d/c.pdf"},
                                       R"("a.pdf" "notes.pdf" "b.pdf" "empty.pdf" "c.pdf")",
                                       {"/d/a.pdf", "/d/notes.pdf", "/d/b.pdf", "/d/empty.pdf", "/d/c.pdf"}},
                             OrderCase{"absoluteAndBelowTheFolder",
                                       {"/d/sub/x.pdf", "/e/y.pdf"},
                                       R"("/e/y.pdf" "sub/./x.pdf")",
                                       {"/e/y.pdf", "/d/sub/x.pdf"}},
                             OrderCase{"oneNameWithoutQuotes", {"/d/my file.pdf"}, "my file.pdf", {"/d/my file.pdf"}},
                             // A row selected that no name stands for keeps its place after the named ones.
                             OrderCase{"unnamedRowLast",
                                       {"/d/z.pdf", "/d/b.pdf", "/d/a.pdf"},
                                       R"("a.pdf" "b.pdf")",
                                       {"/d/a.pdf", "/d/b.pdf", "/d/z.pdf"}},
                             OrderCase{"nothingTyped", {"/d/b.pdf", "/d/a.pdf"}, "", {"/d/b.pdf", "/d/a.pdf"}}),
                         [](const testing::TestParamInfo<OrderCase>& param) { return param.param.name; });

} // namespace
