#pragma once
// What came back for an HttpRequest: the server's status, headers the game
// reads and body, or (status 0) why no answer came.
#include <optional>
#include <string>

namespace qv {

struct HttpAnswer {
    int status = 0; // 0: no answer; `error` says why
    std::string body;
    std::string contentType;                 // lower case, parameters kept ("application/json")
    std::optional<double> retryAfterSeconds; // a Retry-After of whole seconds
    std::string error; // "timed out after 10 s", "cannot connect to 127.0.0.1:9", ...

    bool answered() const { return status != 0; }
};

} // namespace qv
