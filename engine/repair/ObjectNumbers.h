#pragma once

#include <cstdint>

// The highest object number readers accept: a number beyond it (or below 1) never names an
// object the engine writes or lists.
constexpr int64_t kHighestObjectNumber = 8388607;

constexpr bool IsSaneNumber(int64_t number)
{
    return number >= 1 && number <= kHighestObjectNumber;
}
