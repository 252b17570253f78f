#pragma once
// The /stats page: clears per stage per day as a bar chart drawn in SVG on
// the server (the page runs no script). Every text on it is escaped.
#include "server/Storage.h"

#include <string>
#include <vector>

class StatsPage {
public:
    static std::string html(const std::vector<DayCount>& counts, const std::string& fromDay);
    // Text made safe for HTML element content and attribute values.
    static std::string escape(const std::string& text);
};
