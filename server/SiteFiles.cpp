/*
 * Builds an in-memory table of the site. load() walks the folder and makes, for each plain file it
 * can read, a File with its type, ETag and smaller forms, keyed by the request path; find() only
 * looks that key up, so a lookup does not touch the disk. load() empties the table first, so
 * pointers from find() last only until the next load().
 */
#include "server/SiteFiles.h"

#include "server/Secrets.h"

#include <brotli/encode.h>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <zlib.h>

namespace fs = std::filesystem;

namespace {

std::string typeOf(const std::string& ext) {
    static const std::map<std::string, std::string> kTypes = {
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".json", "application/json"},
        {".webmanifest", "application/manifest+json"},
        {".wasm", "application/wasm"},
        {".png", "image/png"},
        {".svg", "image/svg+xml"},
        {".ico", "image/x-icon"},
        {".txt", "text/plain; charset=utf-8"},
        {".ttf", "font/ttf"},
        {".woff2", "font/woff2"},
    };
    auto it = kTypes.find(ext);
    // Unknown and upper-case endings fall back to plain bytes, as the lookup is exact.
    return it == kTypes.end() ? "application/octet-stream" : it->second;
}

// Already-compressed formats gain nothing.
bool worthCompressing(const std::string& ext, size_t size) {
    return size >= 256 && ext != ".png" && ext != ".woff2" && ext != ".gz" && ext != ".br";
}

std::string gzipOf(const std::string& in) {
    z_stream z{};
    // 15 + 16 asks zlib for the largest window and a gzip wrapper in place of its own.
    if (deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK) return {};
    // deflateBound() gives room for the worst case, so one call with Z_FINISH can complete the
    // stream.
    std::string out(deflateBound(&z, in.size()) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    int rc = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    // Tested only after deflateEnd(), so the stream is freed either way; an empty result means no
    // gzip form.
    return rc == Z_STREAM_END ? out : std::string();
}

std::string brotliOf(const std::string& in) {
    // n is the room on the way in and the size written on the way out; 0 here means the input is
    // too large.
    size_t n = BrotliEncoderMaxCompressedSize(in.size());
    if (n == 0) return {};
    std::string out(n, '\0');
    if (!BrotliEncoderCompress(9, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, in.size(),
                               reinterpret_cast<const uint8_t*>(in.data()), &n,
                               reinterpret_cast<uint8_t*>(out.data())))
        return {};
    out.resize(n);
    return out;
}

bool readFile(const fs::path& p, std::string& out) {
    std::ifstream f(p, std::ios::binary);
    if (!f) return false;
    std::ostringstream s;
    s << f.rdbuf();
    out = s.str();
    return static_cast<bool>(f) || f.eof();
}

} // namespace

bool SiteFiles::nameCarriesHash(const std::string& name) {
    // Eight or more lower-case hex digits right before the last ending: "app-0123abcd.css"
    // matches, "app.0123abcd.js.map" does not.
    static const std::regex kHashed("[.-][0-9a-f]{8,}\\.[A-Za-z0-9]+$");
    return std::regex_search(name, kHashed);
}

void SiteFiles::load(const std::string& folder, std::string& warning) {
    files_.clear();
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        warning = "no web build at " + folder +
                  " (build it with scripts/web.sh --build-only); "
                  "only the API is served";
        return;
    }
    for (auto it = fs::recursive_directory_iterator(folder, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // Plain files only: a link could lead out of the folder.
        if (it->is_symlink() || !it->is_regular_file()) continue;
        fs::path p = it->path();
        std::string ext = p.extension().string();
        // Not entries of their own; they are picked up beside their plain file below.
        if (ext == ".gz" || ext == ".br") continue;
        File f;
        if (!readFile(p, f.plain)) continue;
        f.type = typeOf(ext);
        std::string rel = "/" + fs::relative(p, folder).generic_string();
        f.hashedName = nameCarriesHash(p.filename().string());
        // 128 bits of the digest as 32 hex digits; the quotes are part of an ETag's syntax.
        f.etag = "\"" + Secrets::hex(Secrets::sha256(f.plain)).substr(0, 32) + "\"";
        if (worthCompressing(ext, f.plain.size())) {
            fs::path gz = p.string() + ".gz", br = p.string() + ".br";
            if (!fs::is_regular_file(gz) || !readFile(gz, f.gzip)) f.gzip = gzipOf(f.plain);
            if (!fs::is_regular_file(br) || !readFile(br, f.brotli)) f.brotli = brotliOf(f.plain);
            // A form no smaller than the plain file saves nothing, so it is emptied, as after a
            // failed compression.
            if (f.gzip.size() >= f.plain.size()) f.gzip.clear();
            if (f.brotli.size() >= f.plain.size()) f.brotli.clear();
        }
        files_.emplace(rel, std::move(f));
    }
}

const SiteFiles::File* SiteFiles::find(const std::string& path) const {
    auto it = files_.find(path == "/" ? std::string("/index.html") : path);
    return it == files_.end() ? nullptr : &it->second;
}
