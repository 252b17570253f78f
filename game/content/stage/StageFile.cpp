/*
 * Turns the text of a stage file into StageData, or into one error message. parseStageFile parses
 * the JSON, then runs the read functions in turn; they share one Reader, which holds the file's
 * name and the caller's error string, and the first broken rule ends the whole parse. The order
 * matters: the title flag is read before the rules that depend on it, and towers and anchors
 * before the spans between them are measured. The result is filled in along the way, so after a
 * failure it is partly written and must not be used. The two placement functions near the end also
 * serve the span check.
 */
#include "game/content/stage/StageFile.h"

#include "engine/data/JsonValue.h"
#include "engine/store/DataFolder.h"
#include "game/content/stage/StageLook.h"
#include "game/stage/PowerTowerCtrl.h"

#include <cmath>
#include <fmt/format.h>
#include <initializer_list>

namespace {

// Limits that keep a stage inside what the game is built for.
constexpr float kMaxCoordinate = 5000.0f;
constexpr float kMaxTowerBase = 60.0f; // how high a tower's foot may stand
// With kMaxSpan this leaves two units of slack at either end of the tuned range.
constexpr float kMinSpan = 10.0f;      // the cable parts are tuned for spans of 12 to 30
constexpr float kMaxSpan = 32.0f;
// Picks the message, not the verdict: a span this short is below kMinSpan and would be refused
// anyway.
constexpr float kZeroSpan = 1e-3f;
// Applies to each list and each scatter count on its own, not to their sum: three full lists and
// three full counts make 12000 pieces.
constexpr int kMaxDecoration = 2000;

using qv::JsonValue;

// Walks the document, stopping at the first broken rule.
class Reader {
public:
    // Keeps references, not copies: both strings must outlive the Reader, and a failure writes
    // straight into the caller's error.
    Reader(const std::string& file, std::string& error) : file_(file), error_(error) {}

    // Returns false whatever it is given, so that a check can report and leave in one statement.
    bool fail(const std::string& field, const std::string& rule) {
        error_ = fmt::format("{}: {}: {}", file_, field, rule);
        return false;
    }

    // Builds the field's path for messages. An empty path is the document itself: "" and "fog"
    // give "fog", then "fog" and "end" give "fog.end".
    static std::string join(const std::string& path, const char* key) {
        return path.empty() ? std::string(key) : path + "." + key;
    }
    static std::string at(const std::string& path, size_t i) {
        return fmt::format("{}[{}]", path, i);
    }

    // A null pointer means the key was absent, so the result of find can be passed in directly. A
    // JSON null is a present value and fails the type test instead.
    bool object(const JsonValue* v, const std::string& path) {
        if (!v) return fail(path, "missing");
        if (!v->isObject()) return fail(path, fmt::format("must be an object, not {}", kind(*v)));
        return true;
    }
    bool array(const JsonValue* v, const std::string& path) {
        if (!v) return fail(path, "missing");
        if (!v->isArray()) return fail(path, fmt::format("must be an array, not {}", kind(*v)));
        return true;
    }

    // Every member of `obj` must be one of `known`.
    bool onlyKnown(const JsonValue& obj, const std::string& path,
                   std::initializer_list<const char*> known) {
        // Without this a misspelt optional key would be passed over and its default used with no
        // message.
        for (const auto& m : obj.members()) {
            bool ok = false;
            for (const char* k : known)
                ok = ok || m.first == k;
            if (!ok) return fail(join(path, m.first.c_str()), "unknown field");
        }
        return true;
    }

    bool number(const JsonValue* v, const std::string& path, float lo, float hi, float& out) {
        if (!v) return fail(path, "missing");
        if (!v->isNumber()) return fail(path, fmt::format("must be a number, not {}", kind(*v)));
        double d = v->number();
        // 1e39 is finite as a double but not as a float, so both are tested. NaN has to go here
        // too, since it would pass both range comparisons below.
        if (!std::isfinite(d) || !std::isfinite(static_cast<float>(d)))
            return fail(path, "must be a finite number");
        // Compared as the float the game keeps, so that a border written in
        // the file (0.05) is inside, though the float border is not exactly it.
        float f = static_cast<float>(d);
        if (f < lo || f > hi) return fail(path, fmt::format("must be from {} to {}", lo, hi));
        // Written after the last check, so a refused value leaves the caller's default in place.
        out = f;
        return true;
    }
    // An absent key succeeds and leaves `out` as it was, which is how the defaults in StageData
    // survive. A key that is present gets the full check, so a null is refused rather than read as
    // absent.
    bool optNumber(const JsonValue& obj, const char* key, const std::string& path, float lo,
                   float hi, float& out) {
        const JsonValue* v = obj.find(key);
        return !v || number(v, join(path, key), lo, hi, out);
    }
    bool integer(const JsonValue* v, const std::string& path, int lo, int hi, int& out) {
        if (!v) return fail(path, "missing");
        if (!v->isInteger())
            return fail(path, fmt::format("must be a whole number, not {}",
                                          v->isNumber() ? "a fraction" : kind(*v)));
        double d = v->number();
        // Compared as a double before the cast, because converting a double outside int's range is
        // undefined.
        if (d < lo || d > hi) return fail(path, fmt::format("must be from {} to {}", lo, hi));
        out = static_cast<int>(d);
        return true;
    }
    bool boolean(const JsonValue* v, const std::string& path, bool& out) {
        if (!v) return fail(path, "missing");
        if (!v->isBool()) return fail(path, fmt::format("must be true or false, not {}", kind(*v)));
        out = v->boolean();
        return true;
    }
    // [red, green, blue], each 0 to 255.
    bool color(const JsonValue* v, const std::string& path, qv::Color& out) {
        if (!array(v, path)) return false;
        if (v->items().size() != 3) return fail(path, "must be [red, green, blue]");
        float c[3];
        for (size_t i = 0; i < 3; ++i)
            if (!number(&v->items()[i], at(path, i), 0, 255, c[i])) return false;
        // Scales to 0 to 1 with full alpha: [255, 51, 0] becomes (1, 0.2, 0, 1). The channels wait
        // in `c`, so a bad third one leaves `out` unchanged.
        out = qv::Color{c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, 1.0f};
        return true;
    }
    bool optColor(const JsonValue& obj, const char* key, const std::string& path, qv::Color& out) {
        const JsonValue* v = obj.find(key);
        return !v || color(v, join(path, key), out);
    }

    static std::string kind(const JsonValue& v) { return JsonValue::typeName(v.type()); }

private:
    const std::string& file_;
    std::string& error_;
};

// "medals": {"gold", "silver", "bronze"}, optional: seconds on the play clock,
// each a medal's slowest winning time, gold the quickest.
bool readMedals(Reader& r, const JsonValue& doc, StageData& out) {
    // Relies on out.title having been read already. The times gather in a local, so out.medals
    // stays empty unless all three pass.
    const JsonValue* m = doc.find("medals");
    if (!m) return true;
    if (out.title) return r.fail("medals", "the title stage has none");
    MedalTimes t;
    if (!r.object(m, "medals") || !r.onlyKnown(*m, "medals", {"gold", "silver", "bronze"}) ||
        !r.number(m->find("gold"), "medals.gold", 1, kMaxMedalSeconds, t.gold) ||
        !r.number(m->find("silver"), "medals.silver", 1, kMaxMedalSeconds, t.silver) ||
        !r.number(m->find("bronze"), "medals.bronze", 1, kMaxMedalSeconds, t.bronze))
        return false;
    // Equal times are refused as well: 60, 60, 90 fails on medals.silver.
    if (!(t.gold < t.silver)) return r.fail("medals.silver", "must be more than medals.gold");
    if (!(t.silver < t.bronze)) return r.fail("medals.bronze", "must be more than medals.silver");
    out.medals = t;
    return true;
}

// Appends to out.towers in file order, which is the row's order; the list must be empty on entry,
// as parseStageFile's reset makes it.
bool readTowers(Reader& r, const JsonValue& doc, StageData& out) {
    const JsonValue* towers = doc.find("towers");
    if (!r.array(towers, "towers")) return false;
    if (towers->items().size() < 2) return r.fail("towers", "a row needs at least two towers");
    if (towers->items().size() > static_cast<size_t>(kMaxStageTowers))
        return r.fail("towers", fmt::format("at most {} towers", kMaxStageTowers));
    for (size_t i = 0; i < towers->items().size(); ++i) {
        const JsonValue& t = towers->items()[i];
        std::string path = Reader::at("towers", i);
        if (!r.array(&t, path)) return false;
        if (t.items().size() != 3) return r.fail(path, "must be [x, y, z]");
        qv::Vec3 p;
        if (!r.number(&t.items()[0], Reader::at(path, 0), -kMaxCoordinate, kMaxCoordinate, p.x) ||
            !r.number(&t.items()[1], Reader::at(path, 1), 0, kMaxTowerBase, p.y) ||
            !r.number(&t.items()[2], Reader::at(path, 2), -kMaxCoordinate, kMaxCoordinate, p.z))
            return false;
        out.towers.push_back(p);
    }
    return true;
}

// Entries may come in any order, since each names its own slot. All six slots are required once
// each, so a valid list has exactly six entries.
bool readAnchors(Reader& r, const JsonValue& doc, StageData& out) {
    const JsonValue* anchors = doc.find("anchors");
    if (!r.array(anchors, "anchors")) return false;
    bool seen[6] = {};
    for (size_t i = 0; i < anchors->items().size(); ++i) {
        const JsonValue& a = anchors->items()[i];
        std::string path = Reader::at("anchors", i);
        if (!r.object(&a, path) || !r.onlyKnown(a, path, {"slot", "x", "y"})) return false;
        int slot = 0;
        StageData::Anchor anchor;
        // The range 0 to 5 must hold before `slot` is used as an index into `seen` and
        // out.anchors.
        if (!r.integer(a.find("slot"), Reader::join(path, "slot"), 0, 5, slot)) return false;
        if (seen[slot])
            return r.fail(Reader::join(path, "slot"), fmt::format("slot {} appears twice", slot));
        seen[slot] = true;
        if (!r.number(a.find("x"), Reader::join(path, "x"), -20, 20, anchor.x) ||
            !r.number(a.find("y"), Reader::join(path, "y"), 1, 80, anchor.y))
            return false;
        // Slots 0, 1, 2 hang on the right seen from behind the runner, 3, 4, 5 on the left.
        if (slot < 3 && anchor.x <= 0)
            return r.fail(Reader::join(path, "x"),
                          fmt::format("slot {} belongs on the right (x above 0)", slot));
        if (slot >= 3 && anchor.x >= 0)
            return r.fail(Reader::join(path, "x"),
                          fmt::format("slot {} belongs on the left (x below 0)", slot));
        out.anchors[slot] = anchor;
    }
    // Must come before the column check, which would otherwise compare the zero height of an
    // anchor that was never read. That check leaves out slots 0 and 3, the tops of the two
    // columns, and refuses equal heights.
    for (int s = 0; s < 6; ++s)
        if (!seen[s])
            return r.fail("anchors",
                          fmt::format("slots 0 to 5 must all be present; {} is missing", s));
    // Each column is numbered from the top.
    for (int s : {1, 2, 4, 5})
        if (out.anchors[s].y >= out.anchors[s - 1].y)
            return r.fail(
                "anchors",
                fmt::format("slot {} must hang below slot {} (columns count from the top)", s,
                            s - 1));
    return true;
}

// Measures all six slots of every neighbouring pair, not just the distance between the feet:
// anchors turn with their tower, so on a bend the left and right spans differ. Height counts too:
// two towers facing the same way, 20 apart on the level and 15 in height, give spans of 25.
bool checkSpans(Reader& r, const StageData& out) {
    const int n = static_cast<int>(out.towers.size());
    for (int k = 0; k + 1 < n; ++k) {
        for (int s = 0; s < 6; ++s) {
            float len = qv::math::distance(stageAnchorPosition(out, k, s),
                                           stageAnchorPosition(out, k + 1, s));
            // The later tower of the pair takes the blame: a bad span between towers 2 and 3 is
            // reported on towers[3].
            std::string path = Reader::at("towers", static_cast<size_t>(k + 1));
            // Written as a negation so that a NaN length would be refused here too.
            if (!(len > kZeroSpan))
                return r.fail(path, fmt::format("span of length zero on slot {} (towers {} and {})",
                                                s, k, k + 1));
            if (len < kMinSpan || len > kMaxSpan)
                return r.fail(path,
                              fmt::format("span of {:.2f} on slot {} (towers {} and {}); spans "
                                          "must be {} to {} units long",
                                          len, s, k, k + 1, kMinSpan, kMaxSpan));
        }
    }
    return true;
}

bool readSky(Reader& r, const JsonValue& doc, StageData& out) {
    const JsonValue* sky = doc.find("skyBox");
    // An explicit null is allowed here, unlike in the other optional parts, and means the same as
    // leaving the key out.
    if (!sky || sky->isNull()) return true; // the default sky
    if (!r.object(sky, "skyBox") ||
        !r.onlyKnown(*sky, "skyBox", {"top", "horizon", "bottom", "exponent", "sunDisc"}))
        return false;
    qv::SkyMaterial m;
    if (!r.color(sky->find("top"), "skyBox.top", m.top) ||
        !r.color(sky->find("horizon"), "skyBox.horizon", m.horizon))
        return false;
    // The bottom colour falls back to the horizon's, so this has to stand after the horizon is
    // read and before the optional "bottom" can replace it.
    m.bottom = m.horizon;
    if (!r.optColor(*sky, "bottom", "skyBox", m.bottom) ||
        !r.optNumber(*sky, "exponent", "skyBox", 0.05f, 20.0f, m.exponent))
        return false;
    if (const JsonValue* disc = sky->find("sunDisc"))
        if (!r.boolean(disc, "skyBox.sunDisc", m.sunDisc)) return false;
    out.skyBox = m;
    return true;
}

// With no "fog" key out.fog keeps its defaults. Once the object is there, colour, start and end
// are all required.
bool readFog(Reader& r, const JsonValue& doc, StageData& out) {
    const JsonValue* fog = doc.find("fog");
    if (!fog) return true;
    if (!r.object(fog, "fog") || !r.onlyKnown(*fog, "fog", {"color", "start", "end"})) return false;
    if (!r.color(fog->find("color"), "fog.color", out.fog.color) ||
        !r.number(fog->find("start"), "fog.start", 0, 100000, out.fog.start) ||
        !r.number(fog->find("end"), "fog.end", 0, 100000, out.fog.end))
        return false;
    // Equal distances are refused too, so the fog has a depth above zero.
    if (out.fog.end <= out.fog.start) return r.fail("fog.end", "must lie beyond fog.start");
    out.fog.enabled = true;
    return true;
}

bool readDecoration(Reader& r, const JsonValue& doc, StageData& out) {
    const JsonValue* deco = doc.find("decoration");
    if (!deco) return true;
    const std::string base = "decoration";
    if (!r.object(deco, base) ||
        !r.onlyKnown(*deco, base, {"houses", "trees", "fields", "scatter"}))
        return false;
    // Handles what the three lists share: an absent list is fine, the size is checked before any
    // entry is read, and `each` gets an entry already known to be an object, with its path for
    // messages. The first entry to fail ends the list.
    auto list = [&](const char* key, auto&& each) -> bool {
        const JsonValue* v = deco->find(key);
        if (!v) return true;
        std::string path = Reader::join(base, key);
        if (!r.array(v, path)) return false;
        if (v->items().size() > static_cast<size_t>(kMaxDecoration))
            return r.fail(path, fmt::format("at most {} entries", kMaxDecoration));
        for (size_t i = 0; i < v->items().size(); ++i) {
            std::string p = Reader::at(path, i);
            if (!r.object(&v->items()[i], p) || !each(v->items()[i], p)) return false;
        }
        return true;
    };
    const float c = kMaxCoordinate;
    // The && chain stops at the first list that fails; running a later one could overwrite its
    // message.
    bool ok =
        list("houses",
             [&](const JsonValue& h, const std::string& p) {
                 // Starts from StageData's defaults, so a house given just x and z is 6 wide, 8
                 // deep and 4 high. It joins the list after all its fields pass.
                 StageData::House house;
                 if (!r.onlyKnown(h, p, {"x", "z", "yaw", "width", "depth", "height", "color"}) ||
                     !r.number(h.find("x"), Reader::join(p, "x"), -c, c, house.x) ||
                     !r.number(h.find("z"), Reader::join(p, "z"), -c, c, house.z) ||
                     !r.optNumber(h, "yaw", p, -360, 360, house.yaw) ||
                     !r.optNumber(h, "width", p, 1, 100, house.width) ||
                     !r.optNumber(h, "depth", p, 1, 100, house.depth) ||
                     !r.optNumber(h, "height", p, 1, 50, house.height) ||
                     !r.optColor(h, "color", p, house.color))
                     return false;
                 out.houses.push_back(house);
                 return true;
             }) &&
        list("trees",
             [&](const JsonValue& t, const std::string& p) {
                 // Position is required; without "height" the tree stands 6 high.
                 StageData::Tree tree;
                 if (!r.onlyKnown(t, p, {"x", "z", "height"}) ||
                     !r.number(t.find("x"), Reader::join(p, "x"), -c, c, tree.x) ||
                     !r.number(t.find("z"), Reader::join(p, "z"), -c, c, tree.z) ||
                     !r.optNumber(t, "height", p, 1, 40, tree.height))
                     return false;
                 out.trees.push_back(tree);
                 return true;
             }) &&
        list("fields", [&](const JsonValue& f, const std::string& p) {
            // Fields may be up to 1000 on a side, against 100 for a house.
            StageData::Field field;
            if (!r.onlyKnown(f, p, {"x", "z", "yaw", "width", "depth", "color"}) ||
                !r.number(f.find("x"), Reader::join(p, "x"), -c, c, field.x) ||
                !r.number(f.find("z"), Reader::join(p, "z"), -c, c, field.z) ||
                !r.optNumber(f, "yaw", p, -360, 360, field.yaw) ||
                !r.optNumber(f, "width", p, 1, 1000, field.width) ||
                !r.optNumber(f, "depth", p, 1, 1000, field.depth) ||
                !r.optColor(f, "color", p, field.color))
                return false;
            out.fields.push_back(field);
            return true;
        });
    if (!ok) return false;
    if (const JsonValue* sc = deco->find("scatter")) {
        std::string p = "decoration.scatter";
        // The seed is required once "scatter" is present; the counts default to 0, and radius and
        // clearance to 150 and 10.
        StageData::Scatter s;
        if (!r.object(sc, p) ||
            !r.onlyKnown(*sc, p, {"seed", "trees", "houses", "fields", "radius", "clearance"}) ||
            !r.integer(sc->find("seed"), Reader::join(p, "seed"), 0, 1 << 30, s.seed))
            return false;
        // Pairs each key with the member it fills, so the three counts share one limit and one
        // kind of message.
        for (auto [key, dst] : {std::pair<const char*, int*>{"trees", &s.trees},
                                {"houses", &s.houses},
                                {"fields", &s.fields}})
            if (const JsonValue* v = sc->find(key))
                if (!r.integer(v, Reader::join(p, key), 0, kMaxDecoration, *dst)) return false;
        if (!r.optNumber(*sc, "radius", p, 10, 2000, s.radius) ||
            !r.optNumber(*sc, "clearance", p, 0, 200, s.clearance))
            return false;
        out.scatter = s;
    }
    return true;
}

// "look": a name from the game's table of stage looks, optional.
bool readLook(Reader& r, const JsonValue& doc, StageData& out) {
    // The name is looked up while loading, so an unknown look is refused here with the list of
    // valid ones. With no key, out.look stays empty.
    const JsonValue* v = doc.find("look");
    if (!v) return true;
    if (!v->isString() || !StageLook::named(v->string()))
        return r.fail("look", fmt::format("must be one of {}", StageLook::names()));
    out.look = v->string();
    return true;
}

} // namespace

// `k` must be a tower of the row. The first and last towers have one neighbour and pass null for
// the other; a lone tower has no direction to face and gets 0.
float stageTowerYaw(const StageData& stage, int k) {
    const int n = static_cast<int>(stage.towers.size());
    const qv::Vec3* prev = k > 0 ? &stage.towers[static_cast<size_t>(k - 1)] : nullptr;
    const qv::Vec3* next = k + 1 < n ? &stage.towers[static_cast<size_t>(k + 1)] : nullptr;
    if (!prev && !next) return 0.0f;
    return PowerTowerCtrl::facingYaw(prev, stage.towers[static_cast<size_t>(k)], next);
}

// Turns the anchor's offset by the tower's yaw, then adds the foot. The turn is about the
// vertical, so height is unaffected: a foot at (0, 5, 20) with yaw 0 and an anchor of (3, 12)
// gives (3, 17, 20). `slot` must be 0 to 5.
qv::Vec3 stageAnchorPosition(const StageData& stage, int k, int slot) {
    const StageData::Anchor& a = stage.anchors[slot];
    qv::Quat q = qv::math::euler(0, stageTowerYaw(stage, k), 0);
    return stage.towers[static_cast<size_t>(k)] + q * qv::Vec3(a.x, a.y, 0);
}

bool parseStageFile(const std::string& file, const std::string& text, StageData& out,
                    std::string& error) {
    // Clears what an earlier parse left, which matters most for the lists, as they are appended
    // to. `file` must not refer to out.file, which this empties.
    out = StageData{};
    out.file = file;
    std::string why;
    std::optional<JsonValue> doc = JsonValue::parse(text, why);
    if (!doc) {
        // Built by hand because the Reader does not exist yet, but in the same shape, with
        // "(file)" where a field would stand.
        error = fmt::format("{}: (file): not valid JSON: {}", file, why);
        return false;
    }
    Reader r(file, error);
    if (!doc->isObject()) return r.fail("(file)", "must hold one JSON object");
    const JsonValue& d = *doc;
    if (!r.onlyKnown(d, "", {"format",  "version",     "name",       "title",          "towers",
                             "anchors", "startTower",  "goalIndex",  "walkingFigures", "pulses",
                             "runner",  "sunLightR",   "sunLightG",  "sunLightB",      "skyBox",
                             "fog",     "groundColor", "decoration", "medals",         "look"}))
        return false;

    const JsonValue* format = d.find("format");
    if (!format)
        return r.fail("format",
                      "missing (a stage file starts with \"format\": \"quorvane-stage\")");
    if (!format->isString() || format->string() != "quorvane-stage")
        return r.fail("format", "must be \"quorvane-stage\"");
    int version = 0;
    // The wide range lets an unsupported number reach the clearer message below: 7 gives "version
    // 7 is not supported (this game reads 1)".
    if (!r.integer(d.find("version"), "version", 0, 1 << 30, version)) return false;
    if (version != kStageFormatVersion)
        return r.fail("version", fmt::format("version {} is not supported (this game reads {})",
                                             version, kStageFormatVersion));
    const JsonValue* name = d.find("name");
    if (!name) return r.fail("name", "missing");
    if (!name->isString() || name->string().empty())
        return r.fail("name", "must be a non-empty string");
    out.name = name->string();
    // Read this early because the rules for the goal, figures, pulses and medals differ on a title
    // stage.
    if (const JsonValue* t = d.find("title"))
        if (!r.boolean(t, "title", out.title)) return false;

    // checkSpans places anchors on towers, so it may run only after both have been read in full.
    if (!readTowers(r, d, out) || !readAnchors(r, d, out) || !checkSpans(r, out)) return false;
    const int n = static_cast<int>(out.towers.size());

    // The loose upper bound leaves the real limit to the next check, whose message gives the row's
    // own range. With five towers that is 0 to 3; two towers, the fewest allowed, still leave 0.
    if (!r.integer(d.find("startTower"), "startTower", 0, 1 << 30, out.startTower)) return false;
    if (out.startTower > n - 2)
        return r.fail("startTower",
                      fmt::format("must name a tower with a next one (0 to {})", n - 2));
    if (!r.integer(d.find("goalIndex"), "goalIndex", 0, 1 << 30, out.goalIndex)) return false;
    if (out.goalIndex > n - 1)
        return r.fail("goalIndex", fmt::format("must name a tower of the row (0 to {})", n - 1));
    // With five towers and a start at 3, the goal can only be 4. A title stage must still give a
    // goalIndex within the row, but it may lie anywhere.
    if (!out.title && out.goalIndex <= out.startTower)
        return r.fail("goalIndex", "must lie beyond startTower");

    // Both counts are required even on a title stage, where the checks below accept nothing but 0.
    if (!r.integer(d.find("walkingFigures"), "walkingFigures", 0, kMaxStageFigures,
                   out.walkingFigures) ||
        !r.integer(d.find("pulses"), "pulses", 0, kMaxStagePulses, out.pulses))
        return false;
    if (out.title && out.walkingFigures > 0)
        return r.fail("walkingFigures", "the title stage has none");
    if (out.title && out.pulses > 0) return r.fail("pulses", "the title stage has none");
    // Figures start on tower 0 or 1 and read the next tower's distance; pulses on 1 to 3.
    if (out.walkingFigures > 0 && n < 3)
        return r.fail("walkingFigures", "a stage with walking figures needs at least three towers");
    // Five towers are numbered 0 to 4, so a pulse starting on tower 3 still has one beyond it.
    if (out.pulses > 0 && n < 5)
        return r.fail("pulses", "a stage with pulses needs at least five towers");

    const JsonValue* runner = d.find("runner");
    // Both fields are required, so StageData's defaults for them do not outlast a successful
    // parse. The slot indexes the six anchors, and the lower bound keeps the speed above zero.
    if (!r.object(runner, "runner") || !r.onlyKnown(*runner, "runner", {"slot", "baseSpeed"}) ||
        !r.integer(runner->find("slot"), "runner.slot", 0, 5, out.runnerSlot) ||
        !r.number(runner->find("baseSpeed"), "runner.baseSpeed", 0.01f, 100, out.runnerBaseSpeed))
        return false;

    // Kept on the file's 0 to 255 scale, unlike the colours, which are divided down to 0 to 1.
    if (!r.number(d.find("sunLightR"), "sunLightR", 0, 255, out.sunLightR) ||
        !r.number(d.find("sunLightG"), "sunLightG", 0, 255, out.sunLightG) ||
        !r.number(d.find("sunLightB"), "sunLightB", 0, 255, out.sunLightB))
        return false;
    // The order here decides which fault is reported first. The empty path makes messages name
    // groundColor without a prefix.
    if (!readSky(r, d, out) || !readFog(r, d, out) ||
        !r.optColor(d, "groundColor", "", out.groundColor) || !readDecoration(r, d, out) ||
        !readMedals(r, d, out) || !readLook(r, d, out))
        return false;
    return true;
}

bool readStageFile(const std::string& path, StageData& out, std::string& error) {
    std::string text, why;
    // The size limit, 1048576 bytes, is handed to the read itself. If reading fails, `out` keeps
    // its earlier contents; once parsing begins they are gone, whatever the outcome.
    if (!qv::DataFolder::readOutsideFile(path, text, why, kMaxStageFileBytes)) {
        error = fmt::format("{}: (file): cannot be read: {}", path, why);
        return false;
    }
    return parseStageFile(path, text, out, error);
}
