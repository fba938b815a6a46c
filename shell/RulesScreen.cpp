/*
 * Writes the rules of one of the two games and holds the screen until a number is entered or the
 * input ends.
 */
#include "shell/RulesScreen.hpp"

#include "console/Console.hpp"

namespace {

const Text DoubleUpRulesText{
    "１～１０までの数でダブルアップゲームします。\n"
    "最初は、５枚までしか賭けられませんが、\n"
    "勝てば、勝ちコインをさらに賭けることも出来ます\n"
    "\n"
    "説明を終わるには、何か数字を入力してください。 "};

const Text NumberGuessRulesText{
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
    "説明を終わるには、何か数字を入力してください。 "};

}  // namespace

// Any value other than DoubleUpRules shows the number game's rules, so the caller must pass one of
// the two rules entries.
void RulesScreen::show(Console& console, MenuChoice rules) {
    console.write(rules == MenuChoice::DoubleUpRules ? DoubleUpRulesText : NumberGuessRulesText);
    // Any number ends the screen; its value means nothing here.
    if (!console.readNumber()) {
        return;
    }
    console.write(LineFeed);
}
