#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// The status that tells CTest a suite was passed over (SKIP_RETURN_CODE),
// as the Python suites end where a case could not run here.
constexpr int PassedOver = 77;

// Each case passed over, with its reason, under the heading that
// tests/ctest-no-skips shows.
void listPassedOver() {
    std::fputs("\npassed over:\n", stderr);
    const testing::UnitTest& tests = *testing::UnitTest::GetInstance();
    for (int s = 0; s < tests.total_test_suite_count(); ++s) {
        const testing::TestSuite& suite = *tests.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t) {
            const testing::TestInfo& test = *suite.GetTestInfo(t);
            if (!test.result()->Skipped()) {
                continue;
            }
            std::string reason;
            for (int part = 0; part < test.result()->total_part_count(); ++part) {
                if (test.result()->GetTestPartResult(part).skipped()) {
                    reason = test.result()->GetTestPartResult(part).message();
                }
            }
            std::fprintf(stderr, "  %s.%s: %s\n", suite.name(), test.name(), reason.c_str());
        }
    }
}

}  // namespace

// GoogleTest's own main counts a case passed over as passed: this one ends
// so that CTest shows the suite as skipped.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (RUN_ALL_TESTS() != 0) {
        return 1;
    }
    if (testing::UnitTest::GetInstance()->skipped_test_count() > 0) {
        listPassedOver();
        return PassedOver;
    }
    return 0;
}
