// The order of the rebuilt page list: the source's own page tree where it can be walked from
// the catalog, the pages it does not reach after it only when it is damaged, and the
// surviving /Kids arrays where no tree can be walked. Each expected root object was worked
// out by hand: its number is the highest recorded object number plus 2.
#include <string>
#include <vector>

#include "EngineTestSupport.h"

namespace {

std::string Obj(int number, const std::string& body)
{
    return std::to_string(number) + " 0 obj\n" + body + "\nendobj\n";
}

std::string Page(int number)
{
    return Obj(number, "<</Type/Page/Parent 2 0 R>>");
}

std::string Tree(int number, const std::string& kids)
{
    return Obj(number, "<</Type/Pages/Kids [" + kids + "]>>");
}

const std::string kCatalog = Obj(1, "<</Type/Catalog/Pages 2 0 R>>");
const std::string kTrailer = "trailer\n<</Size 20/Root 1 0 R>>\n%%EOF\n";

std::string Root(int number, const std::string& kids, int count)
{
    return std::to_string(number) + " 0 obj\n<< \n   /Type /Pages\n   /Kids [" + kids + " ]\n/Count "
           + std::to_string(count) + "\n>>\nendobj\n";
}

struct OrderCase {
    std::string name;
    std::string source;
    std::string root;
};

// A chain of 300 nested nodes 10, 11, ..., 309 (deeper than any real tree) whose last holds
// page 3; page 4 hangs at the top.
std::string DeepChain()
{
    std::string source = "%PDF-1.4\n" + kCatalog + Tree(2, "4 0 R 10 0 R");
    for (int node = 10; node < 310; ++node)
        source += Tree(node, std::to_string(node == 309 ? 3 : node + 1) + " 0 R");
    return source + Page(3) + Page(4) + kTrailer;
}

std::vector<OrderCase> OrderCases()
{
    return {
        // Pages 3, 5, 7 in the file, the tree lists them the other way round.
        {"ReversedTree",
         "%PDF-1.4\n" + kCatalog + Tree(2, "7 0 R 5 0 R 3 0 R") + Page(3) + Page(5) + Page(7) + kTrailer,
         Root(9, "7 0 R 5 0 R 3 0 R ", 3)},
        // Intermediate nodes 3 and 4, each listing its pages backwards.
        {"NestedTree",
         "%PDF-1.4\n" + kCatalog + Tree(2, "3 0 R 4 0 R") + Tree(3, "6 0 R 5 0 R") + Tree(4, "8 0 R 7 0 R") + Page(5)
             + Page(6) + Page(7) + Page(8) + kTrailer,
         Root(10, "6 0 R 5 0 R 8 0 R 7 0 R ", 4)},
        // Node 9 is lost: the tree is damaged, so page 3, which it does not reach, follows.
        {"OrphansFollowADamagedTree",
         "%PDF-1.4\n" + kCatalog + Tree(2, "7 0 R 9 0 R 5 0 R") + Page(3) + Page(5) + Page(7) + kTrailer,
         Root(9, "7 0 R 5 0 R 3 0 R ", 3)},
        // Node 3's dictionary does not read (a string never closes), but its /Kids array does:
        // its pages keep their place in the tree.
        {"NodeWithDamagedDictionaryKeepsItsPlace",
         "%PDF-1.4\n" + kCatalog + Tree(2, "3 0 R 4 0 R") + Obj(3, "<</Type/Pages/Kids [6 0 R 5 0 R]/T (cut>>")
             + Page(4) + Page(5) + Page(6) + kTrailer,
         Root(8, "6 0 R 5 0 R 4 0 R ", 3)},
        // So does page 3, whose dictionary does not read either, though it was found after 5.
        {"DamagedPageKeepsItsPlace",
         "%PDF-1.4\n" + kCatalog + Tree(2, "3 0 R 5 0 R") + Page(5) + Obj(3, "<</Type/Page/Parent 2 0 R/T (cut>>")
             + kTrailer,
         Root(7, "3 0 R 5 0 R ", 2)},
        // Node 3 has no endobj, so it is lost, but the scan kept its array: the pages the tree
        // no longer reaches follow as that array lists them.
        {"OrphansKeepTheirArraysOrder",
         "%PDF-1.4\n" + kCatalog + Tree(2, "4 0 R 3 0 R") + "3 0 obj\n<</Type/Pages/Kids [6 0 R 5 0 R]>>\n" + Page(4)
             + Page(5) + Page(6) + kTrailer,
         Root(8, "4 0 R 6 0 R 5 0 R ", 3)},
        // An item of the tree's array that is not a reference damages it as well.
        {"ItemThatIsNoReference", "%PDF-1.4\n" + kCatalog + Tree(2, "5 0 R /Oops 3") + Page(3) + Page(5) + kTrailer,
         Root(7, "5 0 R 3 0 R ", 2)},
        // An update removed page 3 from the tree; its old object is still in the file.
        {"PageDeletedByAnUpdateStaysOut",
         "%PDF-1.4\n" + kCatalog + Tree(2, "3 0 R 5 0 R") + Page(3) + Page(5) + kTrailer + Tree(2, "5 0 R") + kTrailer,
         Root(7, "5 0 R ", 1)},
        // A page-like dictionary that the tree does not reach, in an intact tree.
        {"PageOutsideAnIntactTreeStaysOut",
         "%PDF-1.4\n" + Page(9) + kCatalog + Tree(2, "5 0 R 3 0 R") + Page(3) + Page(5) + kTrailer,
         Root(11, "5 0 R 3 0 R ", 2)},
        // Page 3 in two versions (an update changed it): listed once, in the tree's place.
        {"UpdatedPageListedOnce",
         "%PDF-1.4\n" + kCatalog + Tree(2, "5 0 R 3 0 R") + Page(3) + Page(5) + kTrailer + Page(3) + kTrailer,
         Root(7, "5 0 R 3 0 R ", 2)},
        // Node 3 names the root again and page 5 twice: each node is read once, each page
        // listed once, and the loop counts as damage, so unreached page 6 follows.
        {"LoopInTheTree",
         "%PDF-1.4\n" + kCatalog + Tree(2, "3 0 R 4 0 R") + Tree(3, "2 0 R 5 0 R 3 0 R 5 0 R") + Page(4) + Page(5)
             + Page(6) + kTrailer,
         Root(8, "5 0 R 4 0 R 6 0 R ", 3)},
        // Page 3 lies below the depth any real tree has: it comes back as an unreached page.
        {"TooDeepATree", DeepChain(), Root(311, "4 0 R 3 0 R ", 2)},
        // The trailer names an object that is no catalog; the catalog the scan found serves.
        {"CatalogFoundByTheScan",
         "%PDF-1.4\n" + kCatalog + Tree(2, "5 0 R 3 0 R") + Page(3) + Page(5) + Obj(6, "<<>>")
             + "trailer\n<</Size 7/Root 6 0 R>>\n",
         Root(8, "5 0 R 3 0 R ", 2)},
        // Numbers far apart (looked up by search, not by table), page 3 in two versions.
        {"NumbersFarApart",
         "%PDF-1.4\n" + kCatalog + Tree(2, "5 0 R 3 0 R") + Page(3) + Page(5) + Obj(100000, "<<>>") + kTrailer + Page(3)
             + kTrailer,
         Root(100002, "5 0 R 3 0 R ", 2)},
        // No catalog at all: the surviving /Kids arrays order the pages they name, oldest
        // first, and page 9, named by none, follows in the order found.
        {"NoCatalogArraysGiveTheOrder",
         "%PDF-1.4\n" + Page(9) + Tree(2, "5 0 R 3 0 R") + Page(3) + Page(5) + Tree(4, "7 0 R") + Page(7),
         Root(11, "5 0 R 3 0 R 7 0 R 9 0 R ", 4)},
        // Page 5 of the tree lost its content stream 8: it keeps its place, empty.
        {"TreePageWithLostContentKeepsItsPlace",
         "%PDF-1.4\n" + kCatalog + Tree(2, "5 0 R 3 0 R") + Page(3) + Obj(5, "<</Type/Page/Contents 8 0 R>>")
             + kTrailer,
         Root(7, "5 0 R 3 0 R ", 2)},
        // Without a catalog: page 5, named by a surviving array, keeps its place too; page 9,
        // named by none, needs the content it lost.
        {"OrphanNeedsItsContent",
         "%PDF-1.4\n" + Obj(9, "<</Type/Page/Contents 8 0 R>>") + Tree(2, "5 0 R 3 0 R") + Page(3)
             + Obj(5, "<</Type/Page/Contents [8 0 R]>>"),
         Root(11, "5 0 R 3 0 R ", 2)},
        // No page dictionary: the arrays' references themselves, oldest array first, each in
        // its own order, each object once.
        {"KidsFallbackOldestArrayFirst",
         "%PDF-1.4\n" + Obj(2, "<</Kids [5 0 R 3 0 R]>>") + Obj(3, "<<>>") + Obj(5, "<<>>") + Obj(6, "<<>>")
             + Obj(4, "<</Kids [6 0 R 3 0 R]>>"),
         Root(8, "5 0 R 3 0 R 6 0 R ", 3)},
        // No page dictionary and no tree: of what the surviving arrays name, a name tree's leaf,
        // a field, an annotation and the catalog (named by a damaged array) are no pages.
        {"KidsFallbackOnlyPages",
         "%PDF-1.4\n" + kCatalog + Obj(3, "<</MediaBox [0 0 10 10]>>") + Obj(4, "<</Kids [3 0 R 1 0 R 5 0 R]>>")
             + Obj(5, "<</Parent 4 0 R>>") + Obj(6, "<</Kids [7 0 R 8 0 R 9 0 R]>>")
             + Obj(7, "<</Limits [(a) (a)]/Names [(a) 3 0 R]>>") + Obj(8, "<</T (f)/FT /Tx/Parent 6 0 R>>")
             + Obj(9, "<</Type/Annot/Subtype/Widget>>"),
         Root(11, "3 0 R 5 0 R ", 2)},
    };
}

class PageOrder : public EngineTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(PageOrder, RootListsThePagesInOrder)
{
    RepairRun run = Repair(GetParam().source);
    ASSERT_EQ(run.result, 1);
    EXPECT_NE(run.output.find("\n" + GetParam().root), std::string::npos)
        << run.output.substr(run.output.find("/Kids"), 200);
}

INSTANTIATE_TEST_SUITE_P(Engine, PageOrder, ::testing::ValuesIn(OrderCases()),
                         [](const ::testing::TestParamInfo<OrderCase>& test) { return test.param.name; });

} // namespace
