#pragma once
// One request for HttpClient: an absolute http:// or https:// address, the
// method, headers and body, and how long the whole exchange may take.
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace qv {

struct HttpRequest {
    std::string method = "GET";
    std::string url; // "http://host:port/path?query"
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::string contentType; // of the body; empty for none
    // From the send to the last byte of the answer; past it the request is
    // given up and answered with "timed out".
    double timeoutSeconds = 10.0;
    // An answer body larger than this is given up ("the answer is too large").
    std::size_t maxAnswerBytes = 4u << 20;
};

} // namespace qv
