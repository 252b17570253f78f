#include "app/Autopilot.h"
#include "app/GameApp.h"
#include "app/Options.h"

#include <iostream>

// The browser's page takes its options from the address; the web build's
// headless entry for node (QV_NODE_ENTRY) takes them from its command line.
#if defined(__EMSCRIPTEN__) && !defined(QV_NODE_ENTRY)
#define QV_BROWSER_PAGE 1
#endif

#ifdef QV_BROWSER_PAGE
#include "app/UrlOptions.h"
#include "engine/store/BrowserStorage.h"
#include "engine/store/DataFolder.h"

#include <emscripten.h>

namespace {

Options webOptions;

// The page shows why nothing started (the console has it from standard error).
void refuseOnPage(const std::string& text) {
    EM_ASM(
        {
            if (Module.showRefusal) Module.showRefusal(UTF8ToString($0));
        },
        text.c_str());
}

} // namespace
#endif

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    Options options;
    std::string error;
#ifdef QV_BROWSER_PAGE
    // The page's address options take the place of the command line.
    char* query = emscripten_run_script_string("location.search");
    if (!argumentsFromQuery(query ? query : "", args, error) ||
        !parseOptions(args, options, error)) {
        error = pageRefusal(error);
        std::cerr << "quorvane: " << error << '\n';
        refuseOnPage(error);
        return 2;
    }
    // Records come from the browser's storage before the title starts.
    webOptions = options;
    // runGame returns only when the game could not start: once running, the
    // browser drives its frames.
    qv::BrowserStorage::load(qv::DataFolder::defaultRoot(), [] {
        if (runGame(webOptions, std::cerr) != 0)
            refuseOnPage("the game could not start (the console says why)");
    });
    return 0;
#else
    if (!parseOptions(args, options, error)) {
        std::cerr << "quorvane: " << error << '\n';
        return 2;
    }
    if (options.help) {
        std::cout << optionsUsage();
        return 0;
    }
    if (options.autopilot) return runAutopilot(options, std::cout, std::cerr);
    return runGame(options, std::cerr);
#endif
}
