/*
 * Turns the query of a web address into command-line arguments, and turns error text about those
 * arguments back into the address's terms. The query is cut at '&' and '=' first and decoded
 * after, piece by piece. The caller sends errors from the splitting and from the option parser
 * alike through the rewording; those that already start with '?' match no pattern there and come
 * back unchanged.
 */
#include "app/UrlOptions.h"

#include <fmt/format.h>

namespace {

// Gives -1 for a non-digit, which the decoder uses to test an escape before converting it.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Malformed escapes stay as they are (the option parser then names them).
std::string percentDecoded(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            // Both digits must lie inside the text, so a trailing "%4" is copied literally. "%41"
            // gives 4 * 16 + 1 = 65, 'A'. Output is not scanned again: "%2541" ends as "%41".
            out += ' ';
        } else if (s[i] == '%' && i + 2 < s.size() && hexDigit(s[i + 1]) >= 0 &&
                   hexDigit(s[i + 2]) >= 0) {
            out += static_cast<char>(hexDigit(s[i + 1]) * 16 + hexDigit(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

} // namespace

std::string pageRefusal(const std::string& error) {
    // "--challenge: ..." never quotes its value (a link may carry anything).
    const std::string challenge = "--challenge:";
    // The -1 keeps the colon, giving "?challenge: ...".
    if (error.rfind(challenge, 0) == 0) return "?challenge" + error.substr(challenge.size() - 1);
    if (error == "option --challenge needs a value")
        return "?challenge needs a value (?challenge=CODE)";
    for (const char* key : {"stage", "seed", "server"}) {
        const std::string option = fmt::format("--{}", key);
        // "--stage '0': ..." names the value the page address gave.
        const std::string quoted = option + " '";
        if (error.rfind(quoted, 0) == 0) {
            // For "--stage '0': bad" the value starts at 9 and `end` is 10; the text from 11 on
            // keeps its colon, giving "?stage=0: bad".
            const size_t end = error.find("':", quoted.size());
            if (end != std::string::npos)
                return fmt::format("?{}={}{}", key,
                                   error.substr(quoted.size(), end - quoted.size()),
                                   error.substr(end + 1));
        }
        if (error == fmt::format("option {} needs a value", option))
            return fmt::format("?{} needs a value (?{}={})", key, key,
                               std::string(key) == "server" ? "URL" : "N");
    }
    return error;
}

// Appends to `args` without clearing it; on failure, arguments from earlier pieces remain there.
bool argumentsFromQuery(std::string_view query, std::vector<std::string>& args,
                        std::string& error) {
    if (!query.empty() && query.front() == '?') query.remove_prefix(1);
    while (!query.empty()) {
        size_t amp = query.find('&');
        std::string_view piece = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        if (piece.empty()) continue;
        // Only the first '=' separates, so later ones stay in the value.
        size_t eq = piece.find('=');
        bool hasValue = eq != std::string_view::npos;
        std::string key = percentDecoded(piece.substr(0, eq));
        std::string value = hasValue ? percentDecoded(piece.substr(eq + 1)) : std::string();
        if (key == "stage" || key == "seed" || key == "server" || key == "challenge") {
            args.push_back("--" + key);
            // "stage=" still passes an empty argument, unlike a bare "stage".
            if (hasValue) args.push_back(value);
        } else if (key == "trace") {
            if (!hasValue || value == "1") {
                args.emplace_back("--trace");
            } else if (value != "0") {
                error = fmt::format("?trace={}: expected ?trace=1 or ?trace=0", value);
                return false;
            }
        } else {
            error = fmt::format("?{} is not an option of the page address (it takes ?stage=N, "
                                "?seed=N, ?server=URL, ?challenge=CODE and ?trace=1)",
                                key);
            return false;
        }
    }
    return true;
}
