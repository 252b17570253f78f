#pragma once
// An absolute http:// or https:// address taken apart and checked: a scheme,
// a host (a name, an IPv4 address or a bracketed IPv6 one), an optional port
// and the rest (path and query, "/" when none). No user name or password in
// the address, no fragment, no spaces or control characters anywhere.
#include <string>
#include <string_view>

namespace qv {

class HttpUrl {
public:
    std::string scheme; // "http" or "https"
    std::string host;   // as written; IPv6 without its brackets
    int port = 0;       // the scheme's default when none is written
    std::string target; // "/path?query"

    // false with the reason ("it has no http:// or https:// in front").
    static bool parse(std::string_view text, HttpUrl& out, std::string& error);

    // "http://host:port" (the port only when not the scheme's default).
    std::string origin() const;
    // "host:port", for messages.
    std::string hostPort() const;
    // localhost, 127.0.0.0/8 or ::1: nothing leaves the machine.
    bool loopback() const;
};

} // namespace qv
