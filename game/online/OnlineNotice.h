#pragma once
// A short line on the title about the online side ("Challenge K7Q2MX: no such
// challenge"), shown for a few seconds. Its text object is named "Online Notice".
#include <string>

namespace qv {
class World;
}

class OnlineNotice {
public:
    static constexpr const char* kObjectName = "Online Notice";
    static constexpr float kSeconds = 6.0f;
    // Shows `text` on the title view's notice line; nothing when the UI has none.
    static void show(qv::World& world, const std::string& text);
};
