#pragma once

#include <cstdint>
#include <ctime>
#include <functional>

// The game's one pseudo-random sequence: a 32-bit linear congruential
// generator handing out 15-bit values, seeded from the clock once a run.
class RandomSource {
public:
    using Clock = std::function<std::time_t()>;

    explicit RandomSource(Clock clock = systemClock);

    void seed(std::uint32_t value);
    // Seeds with the clock's whole seconds since 1970, or with -1 (all bits
    // set) when the local date is before 1970 or the count passes 31 bits.
    void seedFromClock();

    // A value from 0 to 32767.
    std::int32_t next();
    // A value from 1 to n, for a positive n.
    std::int32_t draw(std::int32_t n);

    static std::time_t systemClock();

private:
    static constexpr std::uint32_t Multiplier = 22695477U;
    static constexpr std::uint32_t Increment = 1U;

    std::uint32_t step();

    Clock clock_;
    std::uint32_t state_ = 0;
};
