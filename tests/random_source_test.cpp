/*
 * Pins the generator to exact number sequences, so a change to its arithmetic, its seeding or its
 * mapping to draws shows up at once. The first tests compare the values after chosen seeds, using
 * afterSeed and nextValues, and then check how draws follow from those values. The ClockSeed
 * fixture supplies a fake clock and sets the time zone, because the seed taken from the clock
 * depends on the local date as well as on the second.
 */
#include "chance/RandomSource.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

namespace {

// Takes the generator by reference, so it moves on by count steps and a later call continues from
// there.
std::vector<std::int32_t> nextValues(RandomSource& generator, int count) {
    std::vector<std::int32_t> values;
    for (int i = 0; i < count; ++i) {
        values.push_back(generator.next());
    }
    return values;
}

std::vector<std::int32_t> afterSeed(std::uint32_t seed, int count) {
    RandomSource generator;
    generator.seed(seed);
    return nextValues(generator, count);
}

using Values = std::vector<std::int32_t>;

TEST(RandomSource, SeedOneGivesTheKnownSequence) {
    EXPECT_EQ(afterSeed(1, 5), (Values{130, 10982, 1090, 11656, 7117}));
}

// Seed 0 gives 346 first and then the values of seed 1, so its first step leads to where seed 1
// begins.
TEST(RandomSource, SeedZeroStartsOneStepEarlier) {
    EXPECT_EQ(afterSeed(0, 5), (Values{346, 130, 10982, 1090, 11656}));
}

// 2147483648 is 2 to the power 31, that is seed 0 with only bit 31 set.
TEST(RandomSource, BitThirtyOneOfTheSeedNeverReachesAValue) {
    EXPECT_EQ(afterSeed(2147483648U, 20), afterSeed(0, 20));
}

TEST(RandomSource, AllBitsSetGivesTheKnownSequence) {
    EXPECT_EQ(afterSeed(4294967295U, 5), (Values{561, 22046, 20874, 23292, 16195}));
}

TEST(RandomSource, ANewGeneratorIsSeededWithOne) {
    RandomSource generator;
    EXPECT_EQ(nextValues(generator, 5), afterSeed(1, 5));
}

// The seven values taken in between move the generator away from its start, so the comparison
// fails if the second seed call does not reset it fully.
TEST(RandomSource, SeedingAgainRestartsTheSequence) {
    RandomSource generator;
    generator.seed(12345);
    nextValues(generator, 7);
    generator.seed(12345);
    EXPECT_EQ(nextValues(generator, 5), afterSeed(12345, 5));
}

// A draw from n is the next value % n + 1. The second value, 10982, gives 3 from ten and 83 from a
// hundred. Two generators are needed because each draw uses up a step.
TEST(RandomSource, DrawsMapEachStepByRemainder) {
    RandomSource tens;
    tens.seed(1);
    RandomSource hundreds;
    hundreds.seed(1);
    Values byTen;
    Values byHundred;
    for (int i = 0; i < 5; ++i) {
        byTen.push_back(tens.draw(10));
        byHundred.push_back(hundreds.draw(100));
    }
    EXPECT_EQ(byTen, (Values{1, 3, 1, 7, 8}));
    EXPECT_EQ(byHundred, (Values{31, 83, 91, 57, 18}));
}

// Starting with the top bit set would expose a signed shift or remainder, which could turn a value
// negative or a draw below 1. Each pass takes three steps, one for each kind of call.
TEST(RandomSource, ValuesAndDrawsStayInRangeAlsoWithBitThirtyOneSet) {
    RandomSource generator;
    generator.seed(0x80000000U);
    for (int i = 0; i < 1000000; ++i) {
        const std::int32_t value = generator.next();
        ASSERT_GE(value, 0);
        ASSERT_LE(value, 32767);
        const std::int32_t ten = generator.draw(10);
        ASSERT_GE(ten, 1);
        ASSERT_LE(ten, 10);
        const std::int32_t hundred = generator.draw(100);
        ASSERT_GE(hundred, 1);
        ASSERT_LE(hundred, 100);
    }
}

// Lets a test change the TZ variable, which belongs to the whole process, and puts the former
// value back afterwards so that later tests are not affected.
class ClockSeed : public testing::Test {
protected:
    void SetUp() override {
        const char* zone = std::getenv("TZ");
        // Copied into a string because the pointer from getenv may no longer be valid once the
        // variable is changed. An unset variable is kept apart from an empty one.
        savedZone_ = zone == nullptr ? std::nullopt : std::optional<std::string>(zone);
    }
    void TearDown() override {
        if (savedZone_) {
            setZone(savedZone_->c_str());
        } else {
            setZone(nullptr);
        }
    }
    static void setZone(const char* zone) {
#ifdef _WIN32
        // On Windows an empty value removes the variable.
        _putenv_s("TZ", zone == nullptr ? "" : zone);
#else
        if (zone == nullptr) {
            unsetenv("TZ");
        } else {
            setenv("TZ", zone, 1);
        }
#endif
    }
    static Values seededAt(std::time_t second) {
        // The clock is a function that returns the same second at each call, so the result does
        // not depend on when the test runs.
        RandomSource generator([second] { return second; });
        generator.seedFromClock();
        return nextValues(generator, 5);
    }

private:
    std::optional<std::string> savedZone_;
};

TEST_F(ClockSeed, TheClockSecondIsTheSeed) {
    setZone("UTC0");
    EXPECT_EQ(seededAt(1), afterSeed(1, 5));
    EXPECT_EQ(seededAt(0), afterSeed(0, 5));
    EXPECT_EQ(seededAt(1765584000), afterSeed(1765584000, 5));
}

TEST_F(ClockSeed, ACountPastThirtyOneBitsSeedsWithAllBitsSet) {
    setZone("UTC0");
    if constexpr (sizeof(std::time_t) > 4) {
        // The function is no template, so this branch is compiled even where time_t has 32 bits;
        // the cast makes the conversion explicit there.
        EXPECT_EQ(seededAt(static_cast<std::time_t>(2147483648LL)), afterSeed(4294967295U, 5));
    } else {
        // A 32-bit clock (i386; armhf and armel before Debian 13) never counts
        // past 31 bits: its last second seeds with itself, and the next one
        // reads as before 1970, below.
        EXPECT_EQ(seededAt(std::numeric_limits<std::time_t>::max()), afterSeed(2147483647U, 5));
    }
    EXPECT_EQ(seededAt(-1), afterSeed(4294967295U, 5));
}

// EST5 lies five hours behind UTC, so second 0 is still 19:00 on 31 December 1969 there. At 5 *
// 3600 = 18000 the local date reaches 1970, and the seed is again the clock's own second, not the
// local time.
TEST_F(ClockSeed, ALocalDateBefore1970SeedsWithAllBitsSet) {
    setZone("EST5");
    EXPECT_EQ(seededAt(0), afterSeed(4294967295U, 5));
    EXPECT_EQ(seededAt(5 * 3600), afterSeed(5 * 3600, 5));
}

}  // namespace
