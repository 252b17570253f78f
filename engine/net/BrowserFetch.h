#pragma once
// The browser build's HTTP: the page's fetch, stopped by an AbortController
// at the request's time-out. The page keeps finished answers in a list that
// collect() empties on the main thread, so no callback into the game runs
// outside a frame.
#ifdef __EMSCRIPTEN__
#include "engine/net/HttpBackend.h"

namespace qv {

class BrowserFetch final : public HttpBackend {
public:
    void start(std::uint64_t id, HttpRequest request) override;
    void collect(std::vector<std::pair<std::uint64_t, HttpAnswer>>& out) override;
    void abandon(std::uint64_t id) override;
};

} // namespace qv
#endif
