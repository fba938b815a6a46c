#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

// Coin sums stop at the ends of the 32-bit range instead of wrapping around.
inline std::int32_t addCoins(std::int32_t coins, std::int32_t change) {
    const std::int64_t sum = std::int64_t{coins} + change;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        sum, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}
