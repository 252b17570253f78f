#pragma once
// Where HttpClient's requests really go: worker threads with cpp-httplib in
// the Linux build (HttpWorkers), the page's fetch in a browser
// (BrowserFetch). start() never blocks; answers are collected on the main
// thread.
#include "engine/net/HttpAnswer.h"
#include "engine/net/HttpRequest.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace qv {

class HttpBackend {
public:
    virtual ~HttpBackend() = default;
    virtual void start(std::uint64_t id, HttpRequest request) = 0;
    // Moves every answer that came in since the last call into `out`.
    virtual void collect(std::vector<std::pair<std::uint64_t, HttpAnswer>>& out) = 0;
    // The request is no longer wanted: stop it if it runs; its answer, if
    // one still comes, is dropped.
    virtual void abandon(std::uint64_t id) = 0;

    // The platform's backend.
    static std::unique_ptr<HttpBackend> make();
};

} // namespace qv
