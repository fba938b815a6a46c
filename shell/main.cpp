#include "chance/RandomSource.hpp"
#include "console/Console.hpp"
#include "shell/GameHost.hpp"

int main() {
    Console console = Console::forStandardStreams();
    RandomSource generator;
    GameHost host(console, generator);
    host.run();
    return 0;
}
