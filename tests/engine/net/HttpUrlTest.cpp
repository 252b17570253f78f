#include "engine/net/HttpUrl.h"

#include <gtest/gtest.h>

namespace {

TEST(HttpUrl, TakesAddressesApartAndRefusesWhatIsNotOne) {
    struct Good {
        const char* text;
        const char* origin;
        const char* target;
        bool loopback;
    };
    const Good good[] = {
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080", "/", true},
        {"http://127.0.0.1:8080/", "http://127.0.0.1:8080", "/", true},
        {"https://race.example.org/v1/x?y=1", "https://race.example.org", "/v1/x?y=1", false},
        {"https://race.example.org:443", "https://race.example.org", "/", false},
        {"http://localhost?x", "http://localhost", "/?x", true},
        {"http://[::1]:9000/a", "http://[::1]:9000", "/a", true},
        {"http://127.1.2.3", "http://127.1.2.3", "/", true},
        {"http://127.evil.example", "http://127.evil.example", "/", false},
    };
    for (const Good& g : good) {
        qv::HttpUrl u;
        std::string error;
        ASSERT_TRUE(qv::HttpUrl::parse(g.text, u, error)) << g.text << ": " << error;
        EXPECT_EQ(u.origin(), g.origin) << g.text;
        EXPECT_EQ(u.target, g.target) << g.text;
        EXPECT_EQ(u.loopback(), g.loopback) << g.text;
    }
    struct Bad {
        const char* text;
        const char* says;
    };
    const Bad bad[] = {
        {"ftp://host", "no http:// or https://"},
        {"127.0.0.1:8080", "no http:// or https://"},
        {"http://", "no host"},
        {"http://user:secret@host", "user name or password"},
        {"http://host:0", "1 to 65535"},
        {"http://host:70000", "1 to 65535"},
        {"http://host:80a", "not a number"},
        {"http://host:", "port is empty"},
        {"http://ho st", "space"},
        {"http://host/\x01", "control character"},
        {"http://host/#frag", "'#'"},
        {"http://ho;st", "host has a ';'"},
        {"http://[::1", "closing ']'"},
    };
    for (const Bad& b : bad) {
        qv::HttpUrl u;
        std::string error;
        EXPECT_FALSE(qv::HttpUrl::parse(b.text, u, error)) << b.text;
        EXPECT_NE(error.find(b.says), std::string::npos) << b.text << ": " << error;
    }
}

} // namespace
