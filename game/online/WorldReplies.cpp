/*
 * Turns the race server's HTTP answers into checked values. A parser that needs a body goes
 * through object(), which first has status() sort the answer into success, refusal or try again
 * later, and then insists on a JSON object; after that the small readers above check the fields
 * one by one. The first thing wrong ends the parse with an Outcome holding a short message to show
 * and a detail for the log. Callers must look at ok before they use the result, since a failed
 * parse can leave it partly filled.
 */
#include "game/online/WorldReplies.h"

#include "engine/data/JsonValue.h"

#include <cctype>
#include <cmath>
#include <fmt/format.h>

namespace {

using Outcome = WorldReplies::Outcome;

// For answers that arrived but make no sense. The message stays general, and what was wrong goes
// only into the detail.
Outcome bad(const qv::HttpAnswer& a, std::string detail) {
    Outcome o;
    o.status = a.status;
    o.message = "bad answer from the server";
    o.detail = std::move(detail);
    // A server that answers nonsense may be mended: what waits to be sent stays.
    o.retryLater = true;
    return o;
}

// A whole number in [lo, hi] at `key`; false when missing or otherwise.
bool integer(const qv::JsonValue& j, const char* key, int lo, int hi, int& out) {
    const qv::JsonValue* v = j.find(key);
    if (!v || !v->isNumber()) return false;
    double d = v->number();
    // Written as a negation so that NaN fails too. The range is checked before the cast, which
    // would be undefined for a number that does not fit an int; 3.5 fails the comparison with its
    // floor.
    if (!(d >= lo && d <= hi) || d != std::floor(d)) return false;
    out = static_cast<int>(d);
    return true;
}

bool seconds(const qv::JsonValue& j, const char* key, double& out) {
    const qv::JsonValue* v = j.find(key);
    // Infinity, negative times and anything above ten million are refused.
    if (!v || !v->isNumber() || !std::isfinite(v->number()) || v->number() < 0 || v->number() > 1e7)
        return false;
    out = v->number();
    return true;
}

// A text of at most `max` bytes with no control characters.
bool text(const qv::JsonValue& j, const char* key, std::size_t max, std::string& out) {
    const qv::JsonValue* v = j.find(key);
    // An empty text is refused like a missing one. The limit counts bytes, so a name in UTF-8 may
    // hold fewer characters than that.
    if (!v || !v->isString() || v->string().empty() || v->string().size() > max) return false;
    for (char c : v->string())
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
    out = v->string();
    return true;
}

// A missing flag leaves `out` at the value the caller gave it; one of another type fails the whole
// answer.
bool flag(const qv::JsonValue& j, const char* key, bool& out) {
    const qv::JsonValue* v = j.find(key);
    if (!v) return true; // optional
    if (!v->isBool()) return false;
    out = v->boolean();
    return true;
}

// Stays below 2147483647, the largest 32-bit int, so that each accepted number fits.
constexpr int kMaxId = 2000000000;

// Stops at the first bad field, with the earlier ones already written; use `out` only when this
// gives true.
bool entry(const qv::JsonValue& e, WorldReplies::Entry& out) {
    return e.isObject() && integer(e, "rank", 1, kMaxId, out.rank) &&
           text(e, "name", 64, out.name) && seconds(e, "time", out.time) &&
           integer(e, "run", 1, kMaxId, out.run) && integer(e, "player", 1, kMaxId, out.player);
}

// Makes a piece of an unexpected body fit for one log line. Bytes outside printable ASCII become
// spaces, so cutting a UTF-8 character in half at byte 60 does no harm.
std::string shortBody(const std::string& body) {
    std::string s = body.substr(0, 60);
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f) c = ' ';
    return body.size() > 60 ? s + "..." : s;
}

} // namespace

// Decides whether a failed call is worth repeating. No answer, 429 and 500 or above set
// retryLater; any other status outside 200-299 is a refusal that sending again would not change.
Outcome WorldReplies::status(const qv::HttpAnswer& a) {
    Outcome o;
    o.status = a.status;
    o.retryAfterSeconds = a.retryAfterSeconds;
    if (!a.answered()) {
        o.message = "offline";
        o.detail = a.error.empty() ? "no answer" : a.error;
        o.retryLater = true;
        return o;
    }
    if (a.status >= 200 && a.status < 300) {
        o.ok = true;
        return o;
    }
    // The server's own words, when it gave them as {"error": "..."}.
    std::string said;
    std::string error;
    // A body that is not JSON, such as a proxy's HTML page, is no error here: `said` just stays
    // empty.
    if (std::optional<qv::JsonValue> j = qv::JsonValue::parse(a.body, error); j && j->isObject())
        text(*j, "error", 200, said);
    if (a.status == 429 || a.status >= 500) {
        o.message = a.status == 429 ? "server busy" : "server error";
        o.retryLater = true;
    } else {
        o.message = said.empty() ? fmt::format("refused ({})", a.status) : said;
    }
    // A 409 with {"error": "name taken"} gives the message "name taken" and the detail "HTTP 409:
    // name taken"; without a body they are "refused (409)" and "HTTP 409".
    o.detail = fmt::format("HTTP {}{}{}", a.status, said.empty() ? "" : ": ", said);
    return o;
}

Outcome WorldReplies::object(const qv::HttpAnswer& a, std::optional<qv::JsonValue>& out) {
    Outcome o = status(a);
    if (!o.ok) return o;
    // Only the start is compared, so that "application/json; charset=utf-8" passes as well.
    if (a.contentType.rfind("application/json", 0) != 0)
        return bad(a, fmt::format("HTTP {} answer of type '{}', not JSON: '{}'", a.status,
                                  a.contentType, shortBody(a.body)));
    std::string error;
    out = qv::JsonValue::parse(a.body, error);
    if (!out) return bad(a, "the JSON answer does not parse: " + error);
    if (!out->isObject()) return bad(a, "the JSON answer is not an object");
    return o;
}

Outcome WorldReplies::player(const qv::HttpAnswer& a, bool withToken, Player& out) {
    std::optional<qv::JsonValue> j;
    Outcome o = object(a, j);
    if (!o.ok) return o;
    out = Player{};
    if (!integer(*j, "id", 1, kMaxId, out.id) || !text(*j, "name", 64, out.name))
        return bad(a, "the player answer has no id or name");
    // Only some answers carry a token, so the caller says whether to insist on one.
    if (withToken) {
        // "<id>.<hex>": checked so that nothing odd lands in a header.
        bool good = text(*j, "token", 200, out.token);
        for (char c : out.token)
            good = good && (std::isalnum(static_cast<unsigned char>(c)) || c == '.');
        if (!good) return bad(a, "the player answer has no usable token");
    }
    return o;
}

// One bad row fails the whole list, since leaving it out would show a gap in the ranks. An empty
// list is a good answer.
Outcome WorldReplies::board(const qv::HttpAnswer& a, Board& out) {
    std::optional<qv::JsonValue> j;
    Outcome o = object(a, j);
    if (!o.ok) return o;
    out = Board{};
    const qv::JsonValue* runs = j->find("runs");
    if (!integer(*j, "stage", 1, 1000, out.stage) || !runs || !runs->isArray())
        return bad(a, "the list answer has no stage or runs");
    for (const qv::JsonValue& e : runs->items()) {
        Entry row;
        // With two rows already taken, the next bad one is reported as row 3.
        if (!entry(e, row))
            return bad(a, fmt::format("row {} of the list is not a rank, name, time, run and "
                                      "player",
                                      out.runs.size() + 1));
        out.runs.push_back(std::move(row));
    }
    return o;
}

// A good answer comes in two forms: with `queued` set the run is still to be checked and `out` is
// blank, otherwise `out` holds the verified result. Callers must look at `queued` before reading
// `out`.
Outcome WorldReplies::run(const qv::HttpAnswer& a, RunResult& out, std::optional<Queued>& queued) {
    queued.reset();
    out = RunResult{};
    // Taken before the JSON checks to give a fixed message; the server's own reason stays in the
    // detail. retryLater is not set, so the refusal is final.
    if (a.status == 422) {
        Outcome o = status(a);
        o.message = "run refused";
        return o;
    }
    std::optional<qv::JsonValue> j;
    Outcome o = object(a, j);
    if (!o.ok) return o;
    if (a.status == 202) {
        Queued q;
        if (!integer(*j, "run", 1, kMaxId, q.run)) return bad(a, "the queued answer has no run");
        queued = q;
        return o;
    }
    const qv::JsonValue* state = j->find("state");
    if (!state || !state->isString() || state->string() != "verified")
        return bad(a, "the run answer is not a verified run");
    // The two flags may be missing, the other fields may not. The last condition compares fields
    // with each other: rank 5 among 4 players is refused although each number alone is in range.
    if (!integer(*j, "run", 1, kMaxId, out.run) || !integer(*j, "stage", 1, 1000, out.stage) ||
        !seconds(*j, "time", out.time) || !integer(*j, "rank", 1, kMaxId, out.rank) ||
        !integer(*j, "players", 1, kMaxId, out.players) || !seconds(*j, "best", out.best) ||
        !flag(*j, "new_best", out.newBest) || !flag(*j, "duplicate", out.duplicate) ||
        out.rank > out.players)
        return bad(a, "the run answer has no run, stage, time, rank, players and best");
    return o;
}

Outcome WorldReplies::challengeMade(const qv::HttpAnswer& a, const std::string& server,
                                    ChallengeMade& out) {
    std::optional<qv::JsonValue> j;
    Outcome o = object(a, j);
    if (!o.ok) return o;
    out = ChallengeMade{};
    std::string code;
    // text() lets up to 16 bytes through, and challengeCode() then narrows that to exactly six
    // allowed characters.
    if (!text(*j, "code", 16, code) || !challengeCode(code, out.code))
        return bad(a, "the challenge answer has no code");
    // The link is made here from the code alone: nothing the answer says
    // becomes part of an address but the checked code.
    out.url = server + "/c/" + out.code;
    return o;
}

Outcome WorldReplies::challenge(const qv::HttpAnswer& a, Challenge& out) {
    // An unknown code is an ordinary case for the player, so it gets its own words instead of the
    // server's or "refused (404)".
    if (a.status == 404) {
        Outcome o = status(a);
        o.message = "no such challenge";
        return o;
    }
    std::optional<qv::JsonValue> j;
    Outcome o = object(a, j);
    if (!o.ok) return o;
    out = Challenge{};
    std::string code;
    // The code is stored as challengeCode() gives it, in capitals, whatever case the answer used.
    if (!text(*j, "code", 16, code) || !challengeCode(code, out.code) ||
        !integer(*j, "run", 1, kMaxId, out.run) || !integer(*j, "stage", 1, 1000, out.stage) ||
        !text(*j, "name", 64, out.name) || !seconds(*j, "time", out.time))
        return bad(a, "the challenge answer has no code, run, stage, name and time");
    return o;
}

// Does not go through status(), which would count the 503 as a failure. Only the kinds of the two
// fields matter, not their values: "ok" may be false. Another site's page at the same path fails
// by its type or its fields.
bool WorldReplies::raceServerHealth(const qv::HttpAnswer& a) {
    // 503 is a race server whose database is down for now: still one.
    if ((a.status != 200 && a.status != 503) || a.contentType.rfind("application/json", 0) != 0)
        return false;
    std::string error;
    std::optional<qv::JsonValue> j = qv::JsonValue::parse(a.body, error);
    if (!j || !j->isObject()) return false;
    const qv::JsonValue* ok = j->find("ok");
    const qv::JsonValue* db = j->find("database");
    return ok && ok->isBool() && db && db->isString();
}

// Takes small letters too: "k7mq2x" gives "K7MQ2X". I, O, 0 and 1 are refused, as they are easily
// mistaken for one another. `code` is written only on success.
bool WorldReplies::challengeCode(const std::string& text, std::string& code) {
    if (text.size() != 6) return false;
    std::string out;
    for (char c : text) {
        // The cast to unsigned char is needed because toupper() is undefined for negative values,
        // which bytes above 127 can be.
        char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        bool letter = u >= 'A' && u <= 'Z' && u != 'I' && u != 'O';
        bool digit = u >= '2' && u <= '9';
        if (!letter && !digit) return false;
        out += u;
    }
    code = out;
    return true;
}
