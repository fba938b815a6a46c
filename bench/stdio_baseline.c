/* The work the benchmark asks of the game, done the plain C stdio way:
 * scanf("%d") for every number, fwrite and printf for every text. It plays
 * the main menu and the number-guessing game only, writing exactly the bytes
 * the game writes, so that timing both over the same input gives a ratio.
 * Built with the execution character set CP932, so its literals are the
 * game's bytes. */
#include <stdio.h>
#include <string.h>
#include <time.h>

static unsigned state;

static int draw(int n) {
    state = state * 22695477u + 1u;
    return (int)((state >> 16) & 0x7FFF) % n + 1;
}

static void put(const char* text) {
    fwrite(text, 1, strlen(text), stdout);
}

int main(void) {
    int balance = 20;
    int choice;
    state = (unsigned)time(NULL);
    draw(1);
    for (;;) {
        put("コインの枚数 ");
        printf("%d", balance);
        put(" 枚どれにしますか？\r\nダブルアップゲーム・・・・・・１を入力\r\n数当てゲーム・・・・・・・・・２を入力\r"
            "\n"
            "ダブルアップゲームの説明・・・３を入力\r\n数当てゲームの説明・・・・・・４を入力\r\n"
            "終了・・・・・・・・・・・・・５を入力\r\n");
        if (scanf("%d", &choice) != 1) {
            break;
        }
        put("\r\n");
        if (choice == 2) {
            int target = draw(100);
            int coinChange = 0;
            int guess;
            for (;;) {
                put("いくつだと思いますか？ ");
                if (scanf("%d", &guess) != 1) {
                    goto end;
                }
                if (guess == target) {
                    break;
                }
                put(target > guess ? "もっと大きい\r\n" : "もっと小さい\r\n");
                --coinChange;
            }
            put("当たり！\r\n");
            if (target == 77) {
                put("ラッキーセブンボーナス！\r\n");
                coinChange += 100;
            } else if (target % 11 == 0) {
                put("ゾロ目ボーナス！\r\n");
                coinChange += 20;
            } else {
                coinChange += 8;
            }
            put(coinChange < 0 ? "\r\nコインの増減：" : coinChange > 0 ? "\r\nコインの増減：+" : "\r\nコインの増減：±");
            printf("%d", coinChange);
            put(" 枚\r\n\r\n");
            balance += coinChange;
        }
    }
end:
    put("\r\n終了します。\r\n\r\n");
    return 0;
}
