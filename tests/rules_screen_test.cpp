#include "ConsoleHarness.hpp"
#include "shell/RulesScreen.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string DoubleUpRules = cp932(
    "１～１０までの数でダブルアップゲームします。\n"
    "最初は、５枚までしか賭けられませんが、\n"
    "勝てば、勝ちコインをさらに賭けることも出来ます\n"
    "\n"
    "説明を終わるには、何か数字を入力してください。 ");

const std::string NumberGuessRules = cp932(
    "ランダムな１～１００までの数を当てるゲームです。\n"
    "数字を聞かれますので、当ててください。\n"
    "外れると、コインが１枚減ります。\n"
    "その数より大きいか小さいかを教えてくれるので\n"
    "もう一度入力してください\n"
    "特定の数だった場合、通常よりも多くのコインをもらえます。\n"
    "\n"
    "通常の数　　　８枚ゲット！\n"
    "ゾロ目　　　２０枚ゲット！！\n"
    "？？？　　１００枚ゲット！！！\n"
    "\n"
    "説明を終わるには、何か数字を入力してください。 ");

std::string show(MenuChoice rules, std::string_view input) {
    ConsoleHarness harness(input);
    RulesScreen::show(harness.console(), rules);
    return harness.output();
}

TEST(RulesScreen, ShowsTheDoubleUpRulesAndEndsOnAnyNumber) {
    for (const char* entry : {"5\n", "1\n", "0\n", "-7\n", "99\n"}) {
        EXPECT_EQ(show(MenuChoice::DoubleUpRules, entry), DoubleUpRules + "\r\n") << entry;
    }
}

TEST(RulesScreen, ShowsTheNumberGuessRulesAndEndsOnAnyNumber) {
    EXPECT_EQ(show(MenuChoice::NumberGuessRules, "2\n"), NumberGuessRules + "\r\n");
}

TEST(RulesScreen, EndOfInputEndsTheScreenWithoutTheLineFeed) {
    EXPECT_EQ(show(MenuChoice::DoubleUpRules, ""), DoubleUpRules);
}

}  // namespace
