/*
 * Turns clear counts into one HTML page with an SVG bar chart, a legend and a table. Counts are
 * first summed into a map by day, which also yields the tallest bar; a second pass over that map
 * writes bars and table rows together, so both show the days in the same ascending order.
 */
#include "server/StatsPage.h"

#include <algorithm>
#include <array>
#include <fmt/format.h>
#include <map>

// Works in one pass, so the ampersand of an entity just written is not escaped again; calling it
// twice on a text would do that. UTF-8 letters pass unchanged, since their bytes never equal these
// ASCII characters.
std::string StatsPage::escape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string StatsPage::html(const std::vector<DayCount>& counts, const std::string& fromDay) {
    // day -> clears of stage 1, 2, 3
    std::map<std::string, std::array<std::int64_t, 3>> days;
    // Starts at 1, not 0, because the bar heights are divided by it, even when all counts are
    // zero.
    std::int64_t most = 1;
    for (const DayCount& c : counts) {
        // The stage becomes an array index below, so values outside 1 to 3 must be dropped first.
        if (c.stage < 1 || c.stage > 3) continue;
        auto& d = days[c.day];
        d[static_cast<size_t>(c.stage - 1)] += c.clears;
        most = std::max(most, d[static_cast<size_t>(c.stage - 1)]);
    }
    static constexpr const char* kColors[] = {"#3b82f6", "#f59e0b", "#10b981"};
    const int barW = 10, groupW = 3 * barW + 12, chartH = 200, left = 40;
    // Without any day there is still room for one group; two days give 40 + 2 * 42 + 20 = 144.
    const int width = left + std::max<int>(1, static_cast<int>(days.size())) * groupW + 20;
    std::string svg = fmt::format(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{}\" height=\"{}\" role=\"img\" "
        "aria-label=\"clears per stage per day\">",
        width, chartH + 60);
    svg += fmt::format("<line x1=\"{0}\" y1=\"10\" x2=\"{0}\" y2=\"{1}\" stroke=\"#888\"/>"
                       "<text x=\"4\" y=\"16\" font-size=\"11\">{2}</text>"
                       "<text x=\"4\" y=\"{1}\" font-size=\"11\">0</text>",
                       left - 4, chartH + 10, most);
    int x = left;
    std::string rows;
    for (const auto& [day, perStage] : days) {
        for (size_t s = 0; s < 3; ++s) {
            // Multiplies before the integer division: 3 clears with a maximum of 12 give 3 * 200 /
            // 12 = 50. A count below 1/200 of the maximum gets height 0.
            int h = static_cast<int>(perStage[s] * chartH / most);
            svg += fmt::format("<rect x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" fill=\"{}\">"
                               "<title>{} stage {}: {}</title></rect>",
                               x + static_cast<int>(s) * barW, chartH + 10 - h, barW - 1, h,
                               kColors[s], escape(day), s + 1, perStage[s]);
        }
        // Cuts YYYY-MM-DD down to MM-DD; substr throws std::out_of_range if the day has fewer than
        // five characters.
        svg += fmt::format("<text x=\"{}\" y=\"{}\" font-size=\"10\" transform=\"rotate(45 {} "
                           "{})\">{}</text>",
                           x, chartH + 24, x, chartH + 24, escape(day.substr(5)));
        rows += fmt::format("<tr><td>{}</td><td>{}</td><td>{}</td><td>{}</td></tr>", escape(day),
                            perStage[0], perStage[1], perStage[2]);
        x += groupW;
    }
    svg += "</svg>";
    std::string legend;
    for (size_t s = 0; s < 3; ++s)
        legend +=
            fmt::format("<span style=\"color:{}\">&#9632;</span> stage {} ", kColors[s], s + 1);
    return fmt::format(
        "<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\">"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
        "<title>Quorvane: clears per day</title>"
        "<style>body{{font-family:sans-serif;margin:1em;color:#222}}"
        "table{{border-collapse:collapse}}td,th{{padding:2px 8px;text-align:right}}</style>"
        "</head><body><h1>Clears per day</h1><p>Since {} (UTC), from the game's app events.</p>"
        "<p>{}</p>{}<table><tr><th>day</th><th>stage 1</th><th>stage 2</th><th>stage 3</th></tr>"
        "{}</table></body></html>",
        escape(fromDay), legend, svg, rows);
}
