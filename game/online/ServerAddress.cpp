/*
 * Turns an address, typed or read from the setting file, into a bare origin. fromSetting() trims
 * the file's text and hands it to origin(), so both ways in obey the same rules. True with an
 * empty result means that no server is set, which callers must tell apart from false.
 */
#include "game/online/ServerAddress.h"

#include "engine/net/HttpUrl.h"
#include "engine/store/DataFolder.h"

#include <fmt/format.h>

bool ServerAddress::origin(std::string_view text, std::string& out, std::string& error) {
    qv::HttpUrl url;
    if (!qv::HttpUrl::parse(text, url, error)) return false;
    if (url.target != "/") {
        error = "a server's address ends after its host and port (no path or query)";
        return false;
    }
    out = url.origin();
    return true;
}

bool ServerAddress::fromSetting(const qv::DataFolder& folder, std::string& out,
                                std::string& error) {
    out.clear();
    if (!folder.exists(kSettingFile)) return true;
    std::string text, why;
    if (!folder.readFile(kSettingFile, text, why, 4096)) {
        error = why;
        return false;
    }
    // One line; the line break and spaces around it are not part of the address.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    // A file of blanks is already empty here; find then gives npos, which substr() would throw on.
    std::size_t start = text.find_first_not_of(' ');
    text = start == std::string::npos ? std::string() : text.substr(start);
    // A blank file counts as no setting, not as an error.
    if (text.empty()) return true;
    if (!origin(text, out, why)) {
        error = fmt::format("{}: the address is not usable: {}", folder.pathOf(kSettingFile), why);
        return false;
    }
    return true;
}
