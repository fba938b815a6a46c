// Feeds arbitrary bytes to one run of the game and checks what must hold
// after every run: it ended, each read was answered by input, the output is
// made only of the game's own texts and decimal numbers, every menu shows a
// balance of at least 1, and nothing but the farewell follows the read that
// met the end of the input.
//
// An input's first five bytes choose the run: four, little-endian, are the
// second the clock shows, so every seed the clock gives is reachable and
// each game's every prize with it; the fifth chooses the character set. The
// rest is the whole standard input. Pauses are recorded instead of slept.

#include "ConsoleHarness.hpp"
#include "shell/GameHost.hpp"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Message {
    const char* name;
    std::string prefix;  // the bytes before %d, or the whole text
    std::string suffix;  // the bytes after %d
    bool formatted;
    bool prompt;  // a read follows it
};

Message makeMessage(const TextEncoding& encoding, const char* name, std::string_view utf8, bool prompt = false) {
    const std::string bytes(Text(utf8).bytes(encoding));
    const std::size_t placeholder = bytes.find("%d");
    if (placeholder == std::string::npos) {
        return {name, bytes, "", false, prompt};
    }
    return {name, bytes.substr(0, placeholder), bytes.substr(placeholder + 2), true, prompt};
}

std::vector<Message> messagesIn(const TextEncoding& encoding) {
    const auto message = [&](const char* name, std::string_view utf8, bool prompt = false) {
        return makeMessage(encoding, name, utf8, prompt);
    };
    return {
        message("balance", "コインの枚数 %d 枚"),
        message("menu",
            "どれにしますか？\nダブルアップゲーム・・・・・・１を入力\n数当てゲーム・・・・・・・・・２を入力\n"
            "ダブルアップゲームの説明・・・３を入力\n数当てゲームの説明・・・・・・４を入力\n"
            "終了・・・・・・・・・・・・・５を入力\n",
            true),
        message("game over", "\nコインがなくなってしまった！\nゲームオーバー！\n"),
        message("farewell", "\n終了します。\n\n"),
        message("double-up rules",
            "１～１０までの数でダブルアップゲームします。\n最初は、５枚までしか賭けられませんが、\n"
            "勝てば、勝ちコインをさらに賭けることも出来ます\n\n説明を終わるには、何か数字を入力してください。 ",
            true),
        message("number-guess rules",
            "ランダムな１～１００までの数を当てるゲームです。\n数字を聞かれますので、当ててください。\n"
            "外れると、コインが１枚減ります。\nその数より大きいか小さいかを教えてくれるので\n"
            "もう一度入力してください\n特定の数だった場合、通常よりも多くのコインをもらえます。\n\n"
            "通常の数　　　８枚ゲット！\nゾロ目　　　２０枚ゲット！！\n？？？　　１００枚ゲット！！！\n\n"
            "説明を終わるには、何か数字を入力してください。 ",
            true),
        message("stake prompt", "かけ金を設定してください（１～５） ", true),
        message("too small", "少なすぎます！\a\n"),
        message("too large", "大きすぎます！\a\n"),
        message("question",
            "\nＡはＢより大きいか小さいか？\nＡ ＝ %d\n小さいと思うなら１を入力\n大きいと思うなら２を入力 ", true),
        message("drawn", "Ｂ ＝ %d\n"),
        message("win", "当たり！\n"),
        message("lose", "ハズレ！\n\n"),
        message("tie", "再勝負！\n"),
        message("ride question", "\n勝ったコインをさらに賭けますか？\nはい　　→　１を入力\nいいえ　→　２を入力 ", true),
        message("guess prompt", "いくつだと思いますか？ ", true),
        message("target is larger", "もっと大きい\n"),
        message("target is smaller", "もっと小さい\n"),
        message("lucky seven", "ラッキーセブンボーナス！\n"),
        message("repdigit", "ゾロ目ボーナス！\n"),
        message("coin loss", "\nコインの増減：%d 枚\n\n"),
        message("coin gain", "\nコインの増減：+%d 枚\n\n"),
        message("no coin change", "\nコインの増減：±%d 枚\n\n"),
        message("line feed", "\n"),
    };
}

// The game's texts in the encoding, made once for each.
const std::vector<Message>& messages(const TextEncoding& encoding) {
    static std::map<std::string, std::vector<Message>> made;
    auto found = made.find(encoding.charset());
    if (found == made.end()) {
        found = made.emplace(encoding.charset(), messagesIn(encoding)).first;
    }
    return found->second;
}

struct Token {
    const Message* message;
    long long value;
};

// The length of a decimal number at the start of bytes, or 0.
std::size_t decimalLength(std::string_view bytes) {
    std::size_t length = !bytes.empty() && bytes[0] == '-' ? 1 : 0;
    const std::size_t digitsStart = length;
    while (length < bytes.size() && length - digitsStart < 11 && bytes[length] >= '0' && bytes[length] <= '9') {
        ++length;
    }
    return length > digitsStart ? length : 0;
}

// Splits the output into the game's texts, longest match first.
std::vector<Token> tokenize(std::string_view output, const TextEncoding& encoding) {
    std::vector<Token> tokens;
    while (!output.empty()) {
        const Message* best = nullptr;
        std::size_t bestLength = 0;
        long long bestValue = 0;
        for (const Message& candidate : messages(encoding)) {
            if (output.substr(0, candidate.prefix.size()) != candidate.prefix) {
                continue;
            }
            std::size_t length = candidate.prefix.size();
            long long value = 0;
            if (candidate.formatted) {
                const std::size_t digits = decimalLength(output.substr(length));
                if (digits == 0) {
                    continue;
                }
                value = std::stoll(std::string(output.substr(length, digits)));
                length += digits;
                if (output.substr(length, candidate.suffix.size()) != candidate.suffix) {
                    continue;
                }
                length += candidate.suffix.size();
            }
            if (length > bestLength) {
                best = &candidate;
                bestLength = length;
                bestValue = value;
            }
        }
        if (best == nullptr) {
            std::fprintf(stderr, "output holds bytes that are no text of the game at %zu\n", tokens.size());
            std::abort();
        }
        tokens.push_back({best, bestValue});
        output.remove_prefix(bestLength);
    }
    return tokens;
}

void require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

// How many numbers the input holds for the reads, counted independently of
// the console by the same rules: carriage returns do not count, 0x1A ends the
// input, and a line without a number where one is expected is dropped.
std::size_t numbersIn(const std::uint8_t* data, std::size_t size) {
    std::string bytes;
    for (std::size_t i = 0; i < size && data[i] != 0x1A; ++i) {
        if (data[i] != '\r') {
            bytes += static_cast<char>(data[i]);
        }
    }
    const auto isDigit = [&](std::size_t i) { return i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9'; };
    std::size_t numbers = 0;
    std::size_t i = 0;
    for (;;) {
        while (i < bytes.size() && std::string_view(" \t\n\v\f").find(bytes[i]) != std::string_view::npos) {
            ++i;
        }
        if (i < bytes.size() && (bytes[i] == '+' || bytes[i] == '-')) {
            ++i;
        }
        if (i >= bytes.size()) {
            return numbers;
        }
        if (isDigit(i)) {
            while (isDigit(i)) {
                ++i;
            }
            ++numbers;
            continue;
        }
        const std::size_t lineEnd = bytes.find('\n', i);
        if (lineEnd == std::string::npos) {
            return numbers;
        }
        i = lineEnd + 1;
    }
}

constexpr std::size_t ClockBytes = 4;
constexpr std::size_t HeaderSize = ClockBytes + 1;

// A terminal's character set that holds the texts.
const TextEncoding EucJp = TextEncoding::named("EUC-JP");

// What the fifth byte chooses, modulo their number: files and pipes take code
// page 932 and --encoding=utf-8 UTF-8; the others are terminals' character
// sets, of which those that cannot hold the texts give way to UTF-8, as the
// console decides for a terminal.
TextEncoding encodingFor(std::uint8_t choice) {
    static const std::array<TextEncoding, 5> encodings = {TextEncoding::Cp932, TextEncoding::Utf8, EucJp,
        TextEncoding::named("ISO-8859-1"), TextEncoding::named("UTF-16")};
    const TextEncoding& chosen = encodings[choice % encodings.size()];
    if (chosen.kind() == TextEncoding::Kind::Other && !Text::allHeldBy(chosen)) {
        return TextEncoding::Utf8;
    }
    return chosen;
}

}  // namespace

// The clock's seconds are read in UTC, so that an input seeds alike wherever
// it runs: the first hours of 1970 are before 1970 in the zones west of UTC.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("TZ", "UTC", 1);
    require(Text::allHeldBy(EucJp), "the system converts the texts to EUC-JP, the terminal's set that holds them");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* header, std::size_t size) {
    if (size < HeaderSize) {
        return 0;
    }
    std::uint32_t second = 0;
    for (std::size_t i = ClockBytes; i-- > 0;) {
        second = second << 8U | header[i];
    }
    const TextEncoding encoding = encodingFor(header[ClockBytes]);
    const std::uint8_t* data = header + HeaderSize;
    size -= HeaderSize;

    ConsoleHarness harness(
        std::string_view(reinterpret_cast<const char*>(data), size), encoding, ConsoleHarness::Watch::None);
    RandomSource generator = generatorAt(second);
    GameHost(harness.console(), generator).run();
    const bool inputEnded = harness.console().inputEnded();
    const std::vector<std::uint32_t>& pauses = harness.pauses;
    const std::string output = harness.output();

    const std::vector<Token> tokens = tokenize(output, encoding);
    std::size_t prompts = 0;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const std::string_view name = tokens[i].message->name;
        prompts += tokens[i].message->prompt ? 1 : 0;
        if (name == "balance") {
            require(tokens[i].value >= 1, "every menu shows a balance of at least 1");
            require(i + 1 < tokens.size() && std::string_view(tokens[i + 1].message->name) == "menu",
                "the menu follows the balance line");
        }
        if (name == "farewell") {
            require(i + 1 == tokens.size(), "the farewell is the last text");
        }
    }
    // Each prompt is answered by one read. Every read takes one number of the
    // input, but the one read that meets the end of it.
    const std::size_t numbers = numbersIn(data, size);
    if (inputEnded) {
        require(prompts == numbers + 1, "no prompt is written after a read has met the end of the input");
    } else {
        require(prompts <= numbers, "every read is answered by a number of the input");
    }
    require(!tokens.empty() && std::string_view(tokens.back().message->name) == "farewell", "the run ends in farewell");
    if (inputEnded) {
        require(tokens.size() >= 2 && tokens[tokens.size() - 2].message->prompt,
            "nothing but the farewell follows the read that met the end");
        require(pauses.empty() || pauses.back() != 2000, "no farewell pause once the input has ended");
    } else {
        require(!pauses.empty() && pauses.back() == 2000, "a normal end pauses before it returns");
    }
    return 0;
}
