#pragma once
// The player the race server made for this data folder: its id, name and
// secret token, one file per server (the token of one server is never sent
// to another), written atomically and readable by the user alone. The token
// is never written to the log, a trace or an event: messages name the file,
// never what is in it.
#include <string>

namespace qv {
class DataFolder;
}

class PlayerIdentity {
public:
    std::string server;
    int id = 0;
    std::string name;
    std::string token;

    // "online/player-<crc of the server's origin>.json"
    static std::string path(const std::string& server);

    enum class Read { Found, Missing, Damaged };
    // Damaged: the file is there but not a whole identity for `server`; the
    // reason (no token in it) is in `error`.
    static Read read(const qv::DataFolder& folder, const std::string& server, PlayerIdentity& out,
                     std::string& error);
    bool write(const qv::DataFolder& folder, std::string& error) const;
};
