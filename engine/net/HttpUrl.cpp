/*
 * Takes an absolute address apart into scheme, host, port and target, and puts the parts together
 * again for connecting and for messages. parse() works from the left: the scheme, then the cut
 * between authority and target, then host and port within the authority. Each refusal sets the
 * reason and returns false at once. The brackets of an IPv6 host are dropped by parse() and put
 * back by origin() and hostPort().
 */
#include "engine/net/HttpUrl.h"

#include <cctype>
#include <fmt/format.h>

namespace qv {

namespace {

bool hostChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_';
}

int defaultPort(const std::string& scheme) {
    return scheme == "https" ? 443 : 80;
}

} // namespace

bool HttpUrl::parse(std::string_view text, HttpUrl& out, std::string& error) {
    // Clears what an earlier parse left in a reused object. After a refusal it may hold the parts
    // read so far, so use it only when parse() returns true.
    out = HttpUrl{};
    // The cast matters where char is signed: without it, bytes from 0x80 up would be negative and
    // count as control characters.
    for (char c : text)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) {
            error = "it has a space or a control character";
            return false;
        }
    std::string_view rest;
    if (text.substr(0, 7) == "http://") {
        out.scheme = "http";
        rest = text.substr(7);
    } else if (text.substr(0, 8) == "https://") {
        out.scheme = "https";
        rest = text.substr(8);
    } else {
        error = "it has no http:// or https:// in front";
        return false;
    }
    if (rest.find('#') != std::string_view::npos) {
        error = "it has a '#' part";
        return false;
    }
    // The authority ends at the first '/' or '?'. For "example.org:8080?q=1" it is
    // "example.org:8080", and the target "?q=1" becomes "/?q=1" below.
    std::size_t end = rest.find_first_of("/?");
    std::string_view authority = rest.substr(0, end);
    out.target = end == std::string_view::npos ? "/" : std::string(rest.substr(end));
    if (out.target[0] == '?') out.target.insert(out.target.begin(), '/');
    // Only the authority is searched, so an '@' in the path or query is allowed.
    if (authority.find('@') != std::string_view::npos) {
        error = "it holds a user name or password";
        return false;
    }
    std::string_view portText;
    if (!authority.empty() && authority[0] == '[') {
        std::size_t close = authority.find(']');
        // The shortest IPv6 address, "::", puts the ']' at index 3; "[::1]" has it at 4.
        if (close == std::string_view::npos || close < 3) {
            error = "its IPv6 address has no closing ']'";
            return false;
        }
        std::string_view v6 = authority.substr(1, close - 1);
        for (char c : v6)
            if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') {
                error = "its IPv6 address is not one";
                return false;
            }
        out.host = std::string(v6);
        std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after[0] != ':') {
                error = "something follows its IPv6 address";
                return false;
            }
            portText = after.substr(1);
            if (portText.empty()) {
                error = "its port is empty";
                return false;
            }
        }
    } else {
        // An IPv6 address without brackets is cut at its first colon and refused further on: "::1"
        // leaves an empty host.
        std::size_t colon = authority.find(':');
        out.host = std::string(authority.substr(0, colon));
        if (colon != std::string_view::npos) {
            portText = authority.substr(colon + 1);
            if (portText.empty()) {
                error = "its port is empty";
                return false;
            }
        }
        if (out.host.empty()) {
            error = "it names no host";
            return false;
        }
        for (char c : out.host)
            if (!hostChar(c)) {
                error = fmt::format("its host has a '{}'", c);
                return false;
            }
    }
    out.port = defaultPort(out.scheme);
    if (!portText.empty()) {
        // Five digits make at most 99999, so the sum below cannot overflow an int before its range
        // is checked.
        if (portText.size() > 5) {
            error = "its port is not 1 to 65535";
            return false;
        }
        int port = 0;
        for (char c : portText) {
            if (!std::isdigit(static_cast<unsigned char>(c))) {
                error = "its port is not a number";
                return false;
            }
            port = port * 10 + (c - '0');
        }
        if (port < 1 || port > 65535) {
            error = "its port is not 1 to 65535";
            return false;
        }
        out.port = port;
    }
    return true;
}

std::string HttpUrl::origin() const {
    // A parsed name or IPv4 host cannot hold a colon, so a colon marks an IPv6 address that needs
    // its brackets back.
    std::string shownHost = host.find(':') != std::string::npos ? "[" + host + "]" : host;
    if (port == defaultPort(scheme)) return scheme + "://" + shownHost;
    return fmt::format("{}://{}:{}", scheme, shownHost, port);
}

std::string HttpUrl::hostPort() const {
    std::string shownHost = host.find(':') != std::string::npos ? "[" + host + "]" : host;
    return fmt::format("{}:{}", shownHost, port);
}

bool HttpUrl::loopback() const {
    if (host == "localhost" || host == "::1") return true;
    return host.rfind("127.", 0) == 0 && host.find_first_not_of("0123456789.") == std::string::npos;
}

} // namespace qv
