#include "app/GameApp.h"
#include "app/Options.h"

#include <iostream>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    Options options;
    std::string error;
    if (!parseOptions(args, options, error)) {
        std::cerr << "quorvane: " << error << '\n';
        return 2;
    }
    if (options.help) {
        std::cout << optionsUsage();
        return 0;
    }
    return runGame(options, std::cerr);
}
