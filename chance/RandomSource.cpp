/*
 * Turns a seed, given by a caller or taken from the clock, into a repeatable run of 15-bit
 * numbers, each made by step as it advances the shared state_.
 */
#include "chance/RandomSource.hpp"

#include <limits>

namespace {

constexpr std::int32_t NoClockCount = -1;

bool localDateBefore1970(std::time_t now) {
    std::tm local{};
#ifdef _WIN32
    _tzset();
    if (localtime_s(&local, &now) != 0) {
        return true;
    }
#else
    tzset();
    if (localtime_r(&now, &local) == nullptr) {
        return true;
    }
#endif
    // tm_year counts from 1900. In a zone behind UTC a clock at 0 still reads 31 December 1969,
    // year 69, so the answer is true.
    return local.tm_year < 70;
}

std::int32_t clockCount(std::time_t now) {
    if (now < 0 || now > std::numeric_limits<std::int32_t>::max() || localDateBefore1970(now)) {
        return NoClockCount;
    }
    return static_cast<std::int32_t>(now);
}

}  // namespace

RandomSource::RandomSource(Clock clock) : clock_(std::move(clock)) {
    seed(1);
}

void RandomSource::seed(std::uint32_t value) {
    state_ = value;
    // The first value after seeding is thrown away; next starts from the second.
    step();
}

void RandomSource::seedFromClock() {
    seed(static_cast<std::uint32_t>(clockCount(clock_())));
}

std::int32_t RandomSource::next() {
    return static_cast<std::int32_t>(step());
}

std::int32_t RandomSource::draw(std::int32_t n) {
    // With n = 100, a next of 250 gives 50 + 1 = 51.
    return next() % n + 1;
}

std::time_t RandomSource::systemClock() {
    return std::time(nullptr);
}

std::uint32_t RandomSource::step() {
    state_ = state_ * Multiplier + Increment;
    return (state_ >> 16) & 0x7FFFU;
}
