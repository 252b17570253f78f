/*
 * Carries HTTP requests through the browser's fetch in Emscripten builds. start passes a request
 * to JavaScript, which keeps an AbortController per running id in Module.qvFetch and, when the
 * fetch settles, moves the outcome to a done list there. Nothing calls back into C++: collect has
 * to be called repeatedly to drain that list, reading the head of an answer first and then taking
 * its body. abandon removes a running id, and that removal is what makes a late outcome get
 * dropped.
 */
#ifdef __EMSCRIPTEN__
#include "engine/net/BrowserFetch.h"

#include "engine/data/JsonValue.h"
#include <cstdlib>
#include <emscripten.h>

#include <fmt/format.h>

namespace qv {

std::unique_ptr<HttpBackend> HttpBackend::make() {
    return std::make_unique<BrowserFetch>();
}

namespace {

// clang-format off
EM_JS(void, qv_fetch_start, (double id, const char* method, const char* url, const char* headers,
                             const char* body, int bodyLength, int timeoutMs, int maxBytes), {
    if (!Module.qvFetch) Module.qvFetch = {done : [], running : {}};
    var net = Module.qvFetch;
    var key = String(id);
    var controller = new AbortController();
    var timedOut = false;
    var timer = setTimeout(function() { timedOut = true; controller.abort(); }, timeoutMs);
    var init = {method : UTF8ToString(method), headers : JSON.parse(UTF8ToString(headers)),
                signal : controller.signal, cache : 'no-store', redirect : 'manual'};
    if (bodyLength > 0) init.body = HEAPU8.slice(body, body + bodyLength);
    net.running[key] = controller;
    var finish = function(answer) {
        // Runs before the abandoned check so that the timer of an abandoned request is cleared
        // too. Deleting the running entry makes a second finish for the same id do nothing.
        clearTimeout(timer);
        if (!net.running[key]) return; // abandoned
        delete net.running[key];
        answer.id = id;
        net.done.push(answer);
    };
    var seconds = timeoutMs / 1000;
    fetch(UTF8ToString(url), init).then(function(r) {
        // A missing content-length counts as 0 and passes here, and a compressed body can unpack
        // to more than the header says, so the size is checked again once the body is read.
        var length = Number(r.headers.get('content-length') || '0');
        if (length > maxBytes) {
            controller.abort();
            finish({status : 0, error : 'the answer is larger than ' + maxBytes + ' bytes'});
            return;
        }
        return r.arrayBuffer().then(function(buffer) {
            if (buffer.byteLength > maxBytes) {
                finish({status : 0, error : 'the answer is larger than ' + maxBytes + ' bytes'});
                return;
            }
            // An HTTP error such as 404 also ends here with its real status, since fetch rejects
            // on network failures and aborts, not on status codes.
            finish({status : r.status, type : (r.headers.get('content-type') || "").toLowerCase(),
                    retry : r.headers.get('retry-after') || "", body : new Uint8Array(buffer)});
        });
    }).catch(function(e) {
        // The timer aborts through the same controller, so the flag is what tells a timeout from a
        // network failure; 2500 ms reads "timed out after 2.5 s".
        finish({status : 0, error : timedOut ? 'timed out after ' + seconds + ' s'
                                    : 'no answer from the server (' + (e && e.message || e) + ')'});
    });
});

EM_JS(int, qv_fetch_waiting, (), {
    return Module.qvFetch ? Module.qvFetch.done.length : 0;
});

// The first finished answer's id, status and body length; its texts as one
// JSON object, a new C string the caller frees.
EM_JS(char*, qv_fetch_head, (double* id, int* status, int* bodyLength), {
    var a = Module.qvFetch.done[0];
    HEAPF64[id >> 3] = a.id;
    HEAP32[status >> 2] = a.status;
    HEAP32[bodyLength >> 2] = a.body ? a.body.length : 0;
    return stringToNewUTF8(JSON.stringify({type : a.type || "", retry : a.retry || "",
                                           error : a.error || ""}));
});

// Copies the first answer's body to `to` and drops the answer.
EM_JS(void, qv_fetch_take, (char* to), {
    var a = Module.qvFetch.done.shift();
    if (a.body) HEAPU8.set(a.body, to);
});

// The abort makes the fetch reject, and finish then ignores it because the entry is gone. An
// answer already on the done list is untouched, and collect still returns it.
EM_JS(void, qv_fetch_abandon, (double id), {
    var net = Module.qvFetch;
    if (!net) return;
    var key = String(id);
    var c = net.running[key];
    delete net.running[key];
    if (c) c.abort();
});
// clang-format on

// `text` as a JSON string, quotes included.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        // Unsigned, because a UTF-8 byte such as 0xC3 may be negative as a plain char and would be
        // escaped as a control character.
        auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\')
            out += std::string("\\") + c;
        else if (u < 0x20)
            out += fmt::format("\\u{:04x}", u);
        else
            out += c;
    }
    return out + "\"";
}

} // namespace

void BrowserFetch::start(std::uint64_t id, HttpRequest request) {
    std::string headerText = "{";
    auto add = [&headerText](const std::string& name, const std::string& value) {
        if (headerText.size() > 1) headerText += ',';
        headerText += quoted(name) + ":" + quoted(value);
    };
    for (const auto& [name, value] : request.headers)
        add(name, value);
    // Added last: JSON.parse keeps the last of two equal names, so this wins over a "Content-Type"
    // in headers.
    if (!request.contentType.empty()) add("Content-Type", request.contentType);
    headerText += "}";
    const double ms = request.timeoutSeconds * 1000.0;
    // The JavaScript side copies the strings and body before it returns, so request may die with
    // this call. The id travels as a double, exact up to 2^53.
    qv_fetch_start(static_cast<double>(id), request.method.c_str(), request.url.c_str(),
                   headerText.c_str(), request.body.data(), static_cast<int>(request.body.size()),
                   static_cast<int>(ms), static_cast<int>(request.maxAnswerBytes));
}

void BrowserFetch::collect(std::vector<std::pair<std::uint64_t, HttpAnswer>>& out) {
    while (qv_fetch_waiting() > 0) {
        double id = 0;
        int status = 0, length = 0;
        // Leaves the answer at the front of the list, so the body can be sized before
        // qv_fetch_take copies into it and removes it.
        char* texts = qv_fetch_head(&id, &status, &length);
        HttpAnswer a;
        a.status = status;
        std::string error;
        std::optional<JsonValue> j = JsonValue::parse(texts ? texts : "{}", error);
        std::free(texts);
        if (j && j->isObject()) {
            auto text = [&j](const char* key) {
                const JsonValue* v = j->find(key);
                return v && v->isString() ? v->string() : std::string();
            };
            a.contentType = text("type");
            a.error = text("error");
            std::string retry = text("retry");
            // Accepts plain seconds of up to six digits: "120" gives 120, while the HTTP date form
            // is ignored. The checks also keep std::stod from throwing.
            if (!retry.empty() && retry.size() <= 6 &&
                retry.find_first_not_of("0123456789") == std::string::npos)
                a.retryAfterSeconds = std::stod(retry);
        }
        a.body.resize(static_cast<std::size_t>(length));
        qv_fetch_take(a.body.data());
        out.emplace_back(static_cast<std::uint64_t>(id), std::move(a));
    }
}

void BrowserFetch::abandon(std::uint64_t id) {
    qv_fetch_abandon(static_cast<double>(id));
}

} // namespace qv
#endif
