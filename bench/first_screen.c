/* The least a program can do for the game's first screen with no input:
 * write the balance line and the menu, then the farewell, and exit. The
 * start-up benchmark compares the game with this. */
#include <stdio.h>

int main(void) {
    fputs(
        "コインの枚数 20 枚どれにしますか？\r\nダブルアップゲーム・・・・・・１を入力\r\n"
        "数当てゲーム・・・・・・・・・２を入力\r\nダブルアップゲームの説明・・・３を入力\r\n"
        "数当てゲームの説明・・・・・・４を入力\r\n終了・・・・・・・・・・・・・５を入力\r\n"
        "\r\n終了します。\r\n\r\n",
        stdout);
    return 0;
}
