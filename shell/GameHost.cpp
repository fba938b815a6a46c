/*
 * Runs the menu loop around one balance, which the games change through a reference. run seeds the
 * generator before the first draw, then shows the balance, reads a choice and hands it to dispatch
 * until the player quits, the coins run out or the input ends. Each of these ways out leads
 * through the farewell.
 */
#include "shell/GameHost.hpp"

#include "chance/RandomSource.hpp"
#include "console/Console.hpp"
#include "games/DoubleUpGame.hpp"
#include "games/NumberGuessGame.hpp"
#include "shell/MenuChoice.hpp"
#include "shell/RulesScreen.hpp"

#include <optional>

namespace {

const Text BalanceLine{"コインの枚数 %d 枚"};
const Text MenuText{
    "どれにしますか？\n"
    "ダブルアップゲーム・・・・・・１を入力\n"
    "数当てゲーム・・・・・・・・・２を入力\n"
    "ダブルアップゲームの説明・・・３を入力\n"
    "数当てゲームの説明・・・・・・４を入力\n"
    "終了・・・・・・・・・・・・・５を入力\n"};
const Text GameOverText{"\nコインがなくなってしまった！\nゲームオーバー！\n"};
const Text FarewellText{"\n終了します。\n\n"};

}  // namespace

// The console and the generator are kept as references and must outlive the host.
GameHost::GameHost(Console& console, RandomSource& generator, std::optional<std::uint32_t> seed)
    : console(console), generator(generator), seed(seed) {}

void GameHost::run() {
    if (seed) {
        generator.seed(*seed);
    } else {
        generator.seedFromClock();
    }

    bool running = true;
    while (running) {
        console.writeFormatted(BalanceLine, balance);
        console.write(MenuText);
        const std::optional<std::int32_t> choice = console.readNumber();
        if (!choice) {
            break;
        }
        console.write(LineFeed);
        running = dispatch(*choice);
        // Once the input has ended, whatever was under way is over and
        // nobody is left to read a game-over text.
        if (console.inputEnded()) {
            break;
        }
        // The balance can fall below zero, not just to it: with 3 coins, 15 misses and a prize of
        // 8 leave -4.
        if (balance <= 0) {
            console.write(GameOverText);
            running = false;
        }
    }

    console.write(FarewellText);
    // The pause is skipped when the input has ended.
    if (!console.inputEnded()) {
        console.pause(FarewellPause);
    }
}

bool GameHost::dispatch(std::int32_t choice) {
    // MenuChoice has a fixed underlying type, so the cast is defined for any number; one that
    // matches no case reaches the last return and the menu comes up again.
    switch (static_cast<MenuChoice>(choice)) {
    case MenuChoice::DoubleUp:
        // A fresh object for each game, so no stake or number carries over.
        DoubleUpGame{}.play(balance, console, generator);
        return true;
    case MenuChoice::NumberGuess:
        NumberGuessGame{}.play(balance, console, generator);
        return true;
    case MenuChoice::DoubleUpRules:
    case MenuChoice::NumberGuessRules:
        RulesScreen::show(console, static_cast<MenuChoice>(choice));
        return true;
    case MenuChoice::Quit:
        return false;
    }
    return true;
}
