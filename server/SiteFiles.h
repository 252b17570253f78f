#pragma once
// The game's web build, served from memory: every file of the site folder is
// read at start-up (nothing outside it, no links, nothing asked for by a path
// that is not one of them) and kept with its gzip and brotli forms (a .gz or
// .br file beside it is taken as it is; else the server compresses once).
// An answer carries the form the browser accepts, with Content-Encoding and
// Vary, an ETag, and a cache life: a year for names that carry a content
// hash ("index.3f9a12c4.js"), "no-cache" (ask again, 304 when unchanged) for
// the rest.
#include <map>
#include <string>

class SiteFiles {
public:
    struct File {
        std::string type;
        std::string plain, gzip, brotli;
        std::string etag;
        bool hashedName = false;
    };

    // Reads the folder; a folder that is missing gives an empty site (the API
    // still works) and a warning in `warning`.
    void load(const std::string& folder, std::string& warning);

    // The file for a request path ("/" is "/index.html"), or null.
    const File* find(const std::string& path) const;
    size_t size() const { return files_.size(); }

    static bool nameCarriesHash(const std::string& name);

private:
    std::map<std::string, File> files_;
};
