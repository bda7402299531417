/*
 * Prepares the stage's reader and its cache of admission counts, then finds the document parts
 * before the page order, because the tree walk falls back on the catalog found there.
 */
#include "repair/pageorder/PageOrderStage.h"

#include "core/LargePages.h"

PageOrderStage::PageOrderStage(const ScanFindings& found, const ObjectIndex& index, int64_t newCatalog,
                               const SourceFile& file, const SourceReader& jobReader, StopRequests stop)
    : m_found(found), m_index(index), m_nNewCatalog(newCatalog), m_treeSource(file), m_stop(stop)
{
    m_treeSource.Begin(jobReader.Length());
    m_treeSource.ShareDecodedOf(jobReader);
    ReserveLarge(m_passingVersions, m_index.recordsByNumber.size());
    // Zero would pass for a known answer: PassingVersions counts only below 0, so pages with
    // content would be judged without it.
    m_passingVersions.assign(m_index.recordsByNumber.size(), -1);
}

TreeFindings PageOrderStage::Run()
{
    TreeFindings findings;
    // The catalog a search found also leads to the page tree.
    findings.parts = FindDocumentParts();
    findings.order = PageOrder(findings.parts.nSourceCatalog, findings.nPagesLostContent);
    return findings;
}
