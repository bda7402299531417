#pragma once

#include <cstdint>

// Finds the last offset at or below a limit where a pattern matches, remembering the previous
// answer: the scan asks with limits that only grow, so each byte is examined about once
// instead of once per question.
class BackwardSearch {
public:
    static constexpr uint64_t kNone = UINT64_MAX;

    void Forget() { m_bValid = false; }

    // The largest o with lowest <= o <= limit and matches(o), or kNone.
    template <typename Match> uint64_t Find(uint64_t limit, uint64_t lowest, Match matches)
    {
        uint64_t floor = lowest;
        bool reuse = m_bValid && m_nLowest == lowest && m_nLimit <= limit;
        if (reuse)
            floor = m_nLimit + 1;
        uint64_t found = kNone;
        for (uint64_t o = limit + 1; o > floor;) {
            --o;
            if (matches(o)) {
                found = o;
                break;
            }
        }
        if (found == kNone && reuse)
            found = m_nFound;
        m_bValid = true;
        m_nLowest = lowest;
        m_nLimit = limit;
        m_nFound = found;
        return found;
    }

private:
    bool m_bValid = false;
    uint64_t m_nLowest = 0;
    uint64_t m_nLimit = 0;
    uint64_t m_nFound = kNone;
};
