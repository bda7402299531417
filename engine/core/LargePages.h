#pragma once

#include <cstddef>
#include <vector>

// Asks the system to back the untouched part of a large table with transparent huge pages: a
// table of millions of entries then costs a few page faults instead of thousands, which matters where
// each fault is dear (virtual machines). Only a hint; nothing changes where it is not taken.
void PreferLargePages(const void* data, size_t bytes);

// Reserves room for n entries of a table that is about to be filled, on large pages.
template <typename T, typename Allocator> void ReserveLarge(std::vector<T, Allocator>& table, size_t n)
{
    table.reserve(n);
    PreferLargePages(table.data(), table.capacity() * sizeof(T));
}
