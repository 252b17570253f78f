/*
 * Keeps one player record per server as a small JSON file whose name is derived from the server
 * string. Reading hands over a record only after all four fields pass their checks, so on Missing
 * or Damaged the caller's object is left as it was. The limits are checked in read alone: a caller
 * of write has to keep to them, or the saved file comes back as Damaged.
 */
#include "game/online/PlayerIdentity.h"

#include "engine/data/Crc32.h"
#include "engine/data/JsonValue.h"
#include "engine/store/DataFolder.h"
#include "game/services/analytics/EventFile.h"

#include <cctype>
#include <cmath>
#include <fmt/format.h>

std::string PlayerIdentity::path(const std::string& server) {
    // Different servers can share a CRC and so a file, which is why read also compares the stored
    // server string.
    return fmt::format("online/player-{:08x}.json", qv::Crc32::of(server));
}

PlayerIdentity::Read PlayerIdentity::read(const qv::DataFolder& folder, const std::string& server,
                                          PlayerIdentity& out, std::string& error) {
    const std::string p = path(server);
    if (!folder.exists(p)) return Read::Missing;
    std::string text;
    if (!folder.readFile(p, text, error, 4096)) return Read::Damaged;
    std::string why;
    std::optional<qv::JsonValue> j = qv::JsonValue::parse(text, why);
    auto field = [&j](const char* key) -> const qv::JsonValue* {
        // Text that failed to parse gives null for every key, so it ends in the same Damaged
        // branch as a missing field.
        return j && j->isObject() ? j->find(key) : nullptr;
    };
    const qv::JsonValue* s = field("server");
    const qv::JsonValue* id = field("id");
    const qv::JsonValue* name = field("name");
    const qv::JsonValue* token = field("token");
    // The null and type tests come before each value is used, and the 2e9 bound keeps the cast to
    // int below in range.
    bool good = s && s->isString() && s->string() == server && id && id->isInteger() &&
                id->number() >= 1 && id->number() <= 2e9 && name && name->isString() &&
                !name->string().empty() && name->string().size() <= 64 && token &&
                token->isString() && !token->string().empty() && token->string().size() <= 200;
    if (good)
        for (char c : token->string())
            good = good && (std::isalnum(static_cast<unsigned char>(c)) || c == '.');
    if (!good) {
        error = fmt::format("{} is not a whole player file for {}", folder.pathOf(p), server);
        return Read::Damaged;
    }
    out.server = server;
    out.id = static_cast<int>(id->number());
    out.name = name->string();
    out.token = token->string();
    return Read::Found;
}

bool PlayerIdentity::write(const qv::DataFolder& folder, std::string& error) const {
    std::string text =
        fmt::format("{{\"server\":{},\"id\":{},\"name\":{},\"token\":{}}}\n",
                    EventFile::quote(server), id, EventFile::quote(name), EventFile::quote(token));
    return folder.writeFileAtomic(path(server), text, error, qv::DataFolder::Replace::Yes,
                                  qv::DataFolder::Access::Owner);
}
