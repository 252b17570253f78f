/*
 * Checks length, then characters, then the two ends, and reports the first problem found.
 */
#include "server/PlayerName.h"

#include "server/Secrets.h"

std::string PlayerName::problem(const std::string& name) {
    if (name.size() < kMin || name.size() > kMax) return "a name has 3 to 16 characters";
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == ' ' || c == '-' || c == '_';
        if (!ok) return "a name may hold only letters, digits, spaces, '-' and '_'";
    }
    // The length check above guarantees at least three characters, so front() and back() are
    // valid.
    if (name.front() == ' ' || name.back() == ' ')
        return "a name may not start or end with a space";
    return {};
}

std::string PlayerName::generated() {
    return "runner-" + Secrets::randomText(4, "abcdefghijklmnopqrstuvwxyz0123456789");
}
