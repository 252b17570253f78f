#pragma once
// The race server's answers as the game reads them. Every answer is outside
// input: a reader checks the status, the content type and the shape, and
// gives either the plain values or a short message for the player
// ("offline", "server error", the server's own words for a refusal) with a
// longer one for the log (what exactly was wrong).
#include "engine/net/HttpAnswer.h"

#include <optional>
#include <string>
#include <vector>

namespace qv {
class JsonValue;
}

class WorldReplies {
public:
    // How a call came out. `message` is short, for a view; `detail` names
    // what was wrong, for the log. status is the HTTP status (0: none).
    struct Outcome {
        bool ok = false;
        std::string message;
        std::string detail;
        int status = 0;
        // No answer at all, 429 or 5xx: worth trying again later.
        bool retryLater = false;
        std::optional<double> retryAfterSeconds;
    };
    struct Entry {
        int rank = 0;
        std::string name;
        double time = 0;
        int run = 0;
        int player = 0;
    };
    struct Board {
        int stage = 0;
        std::vector<Entry> runs; // fastest first
    };
    struct Player {
        int id = 0;
        std::string name;
        std::string token; // only from POST /v1/players
    };
    struct RunResult {
        int run = 0;
        int stage = 0;
        double time = 0;
        int rank = 0;
        int players = 0;
        double best = 0;
        bool newBest = false;
        bool duplicate = false;
    };
    // A run the server has not judged yet (202).
    struct Queued {
        int run = 0;
    };
    struct ChallengeMade {
        std::string code;
        std::string url; // absolute
    };
    struct Challenge {
        std::string code;
        int run = 0;
        int stage = 0;
        std::string name;
        double time = 0;
    };

    // The outcome of any answer before its body is read: ok for 2xx.
    static Outcome status(const qv::HttpAnswer& a);
    // Reads a JSON object body; a failed Outcome when it is not one.
    static Outcome object(const qv::HttpAnswer& a, std::optional<qv::JsonValue>& out);

    static Outcome player(const qv::HttpAnswer& a, bool withToken, Player& out);
    static Outcome board(const qv::HttpAnswer& a, Board& out);
    // 200: a verified run (`out`); 202: `queued`; 422: refused, with the
    // server's reason as the message.
    static Outcome run(const qv::HttpAnswer& a, RunResult& out, std::optional<Queued>& queued);
    static Outcome challengeMade(const qv::HttpAnswer& a, const std::string& server,
                                 ChallengeMade& out);
    static Outcome challenge(const qv::HttpAnswer& a, Challenge& out);
    // The server's /healthz: a race server (up, or with its database down for now).
    static bool raceServerHealth(const qv::HttpAnswer& a);

    // A challenge code as the server makes them: 6 of A-Z and 2-9 without
    // I, O, 0 and 1, read in any case; gives it in capitals.
    static bool challengeCode(const std::string& text, std::string& code);
};
