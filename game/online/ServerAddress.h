#pragma once
// Which race server the game talks to, as an origin ("https://host:port",
// no path): --server URL, else the setting file kSettingFile of the data
// folder (one line, the address), else none. In a browser the page's own
// origin when it answers /healthz as a race server, or ?server=URL.
#include <string>
#include <string_view>

namespace qv {
class DataFolder;
}

class ServerAddress {
public:
    static constexpr const char* kSettingFile = "online/server.txt";

    // The address as an origin; false with the reason for anything but
    // http(s)://host[:port] with at most a "/" after it.
    static bool origin(std::string_view text, std::string& out, std::string& error);
    // The setting file's address; empty when there is no file. A file that
    // is there but unusable gives false with the reason (naming the file).
    static bool fromSetting(const qv::DataFolder& folder, std::string& out, std::string& error);
};
