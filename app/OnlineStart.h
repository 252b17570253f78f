#pragma once
// Which race server a run of the game talks to, if any, and starting the
// game's online side for it before the first frame: --server, else the data
// folder's setting file; in a browser page, ?server= or the page's own
// origin when it answers as a race server. A replay, the autopilot and the
// demo never go online.
struct Options;

namespace qv {
class World;
}

void startOnline(qv::World& world, const Options& o, bool replay);
