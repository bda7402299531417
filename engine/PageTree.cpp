#include <vector>

#include "engine/PDF_Repair.h"

// The new flat page-tree root: the page dictionaries found, in source order, each in its
// newest version whose content streams were all recorded; without any page dictionary, the
// references of the source's /Kids arrays.
void PDF_Repair::WritePagesObject()
{
    IndexObjects();
    m_nPagesOffset = m_fileDest.Position();
    m_fileDest.Write(FormatDecimal(m_nPagesObject));
    m_fileDest.Write(" 0 obj\n<< \n   /Type /Pages\n   /Kids [");
    uint64_t count = 0;
    auto list = [this, &count](int64_t number) {
        WriteNumber(number);
        m_fileDest.Write(" 0 R ");
        ++count;
    };
    if (!m_pages.empty()) {
        for (const PageRecord& page : m_pages) {
            auto versions = m_objectIndex.find(page.nNumber);
            if (versions == m_objectIndex.end())
                continue;
            for (size_t index : versions->second) {
                if (AdmitRecord(index)) {
                    list(page.nNumber);
                    break;
                }
            }
        }
    } else if (!m_kids.empty()) {
        // Every version that passes is listed, a number recorded twice thus twice.
        for (const KidRecord& kid : m_kids) {
            auto versions = m_objectIndex.find(kid.nNumber);
            if (versions == m_objectIndex.end())
                continue;
            for (size_t index : versions->second) {
                if (AdmitRecord(index))
                    list(kid.nNumber);
            }
        }
    } else {
        // Never an empty array: a reference to object 0.
        m_fileDest.Write("0 0 R ");
    }
    m_fileDest.Write(" ]\n/Count ");
    m_fileDest.Write(FormatDecimal(count));
    m_fileDest.Write("\n>>\nendobj\n");
}

// The records of each object number, newest first.
void PDF_Repair::IndexObjects()
{
    m_objectIndex.clear();
    for (size_t i = 0; i < m_objects.size(); ++i)
        m_objectIndex[m_objects[i].nNumber].push_back(i);
    m_admitted.assign(m_objects.size(), -1);
}

// ContentsPresent of one record, worked out once: a page found several times asks again.
bool PDF_Repair::AdmitRecord(size_t index)
{
    if (m_admitted[index] < 0)
        m_admitted[index] = static_cast<int8_t>(ContentsPresent(m_objects[index].nStart, m_objects[index].nEnd));
    return m_admitted[index] == 1;
}

// 1 when every object that a /Contents in the source range names was recorded by the scan
// (also those Step 2 leaves out), else 0. References are read as number, space, 0, space, R.
int PDF_Repair::ContentsPresent(uint64_t start, uint64_t end)
{
    std::vector<int32_t> contentRefs;
    int stop = 0;
    uint64_t p = start;
    while (p < end) {
        if (m_source.Matches(p, "Contents")) {
            p += 8;
            uint8_t c = m_source.At(p);
            for (;;) {
                if (c == '/' || p >= end)
                    break;
                while (c != 'R') {
                    c = m_source.At(++p);
                    if (c == '/' || p >= end) {
                        stop = 1;
                        break;
                    }
                }
                // Once a walk has run into "/" or the end, no later reference counts.
                if (stop)
                    break;
                p -= 4;
                uint64_t before = p;
                while (m_source.At(before) >= '0' && m_source.At(before) <= '9')
                    --before;
                uint64_t first = before + 1;
                uint64_t digits = p - before;
                contentRefs.push_back(ParseDecimalAt(first, digits));
                p = first + digits + 4;
                c = m_source.At(p);
            }
        }
        ++p;
    }
    for (int32_t number : contentRefs) {
        if (m_objectIndex.find(number) == m_objectIndex.end())
            return 0;
    }
    return 1;
}
