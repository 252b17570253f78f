/*
 * Settles which race server a run uses and hands it to the online service. A server from the
 * options comes first, then the setting file, then the web page's own origin.
 */
#include "app/OnlineStart.h"

#include "app/Options.h"
#include "engine/core/World.h"
#include "engine/net/HttpClient.h"
#include "engine/store/DataFolder.h"
#include "game/online/OnlineService.h"
#include "game/online/ServerAddress.h"

void startOnline(qv::World& world, const Options& o, bool replay) {
    if (replay || o.demo || o.autopilot) return;
    std::string server = o.server;
    if (server.empty()) {
        // The options' address wins: the setting file is read only when none was given.
        std::string error;
        if (!ServerAddress::fromSetting(world.system<qv::DataFolder>(), server, error))
            world.log().warningf("online: {}; playing offline", error);
    }
    // A page served by a race server talks to it; outside a browser the
    // origin is empty.
    const std::string pageOrigin = server.empty() ? qv::HttpClient::pageOrigin() : std::string();
    if (server.empty() && pageOrigin.empty()) return;
    OnlineService& online = world.system<OnlineService>();
    // A named server is used outright, a page origin is merely probed.
    if (!server.empty())
        online.use(server, o.playerName);
    else
        online.probe(pageOrigin, o.playerName);
}
