/*
 * Cuts the events file into batches and remembers how far the server has got. next reads the
 * stored cursor, decides whether it still fits the current or the rotated file, and lets take
 * collect whole lines from its offset. The caller sends the batch and then passes it to commit,
 * which stores its `after` cursor. Until then the stored offset stays where it was, so next hands
 * out the same lines again.
 */
#include "game/online/EventBatches.h"

#include "engine/data/Crc32.h"
#include "engine/data/JsonValue.h"
#include "engine/store/DataFolder.h"
#include "game/services/analytics/EventFile.h"

#include <fmt/format.h>
#include <random>

namespace {

constexpr std::size_t kMaxEventsFile = 8u << 20;

std::string newTag() {
    // Not the game's generator: nothing here may change a run.
    std::random_device device;
    return fmt::format("{:08x}", static_cast<std::uint32_t>(device()));
}

// Zero means no whole line, so a real CRC of 0 is stored as 1 to keep the two apart.
std::uint32_t firstLineCrc(const std::string& text) {
    std::size_t end = text.find('\n');
    if (end == std::string::npos) return 0; // no whole line yet
    std::uint32_t crc = qv::Crc32::of(std::string_view(text).substr(0, end));
    return crc == 0 ? 1 : crc;
}

bool read(const qv::DataFolder& folder, const std::string& file, std::string& text) {
    std::string error;
    text.clear();
    return folder.exists(file) && folder.readFile(file, text, error, kMaxEventsFile);
}

// Lines of `text` from `cursor.offset` into `out` (whole lines only).
void take(const std::string& text, const EventBatches::Cursor& cursor, EventBatches::Batch& out) {
    // The callers have checked that the offset is not beyond the end of the text.
    std::size_t at = static_cast<std::size_t>(cursor.offset);
    out.after = cursor;
    while (at < text.size() && out.lines < EventBatches::kMaxLines) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) break; // being written, or cut: not whole
        std::string_view line = std::string_view(text).substr(at, end - at);
        std::string error;
        std::optional<qv::JsonValue> j = qv::JsonValue::parse(line, error);
        // The id is spliced in behind the opening brace, so the line must begin with it: leading
        // blanks get a line skipped even when it parses.
        if (!j || !j->isObject() || line.empty() || line[0] != '{') {
            ++out.skipped;
        } else {
            // With tag 0a1b2c3d, the line {"a":1} at byte 120 becomes {"id":"0a1b2c3d-120","a":1};
            // for {} no comma is added.
            std::string id = fmt::format("{}-{}", cursor.tag, at);
            std::string withId = "{\"id\":" + EventFile::quote(id);
            withId += line.size() > 2 ? "," : "";
            withId += line.substr(1);
            // The 1 is the newline. Breaking before `at` moves leaves this line for the next
            // batch; a single line over the limit still goes, alone, or it would block the rest.
            if (out.body.size() + withId.size() + 1 > EventBatches::kMaxBytes && out.lines > 0)
                break;
            out.body += withId + "\n";
            ++out.lines;
        }
        at = end + 1;
    }
    out.after.offset = at;
    out.more = text.find('\n', at) != std::string::npos;
}

} // namespace

// `out` is filled only after every field has passed its check, so a false return leaves it at its
// defaults.
bool EventBatches::readCursor(const qv::DataFolder& folder, Cursor& out) {
    out = Cursor{};
    std::string text, error;
    if (!folder.exists(kCursorFile) || !folder.readFile(kCursorFile, text, error, 4096))
        return false;
    std::optional<qv::JsonValue> j = qv::JsonValue::parse(text, error);
    if (!j || !j->isObject()) return false;
    const qv::JsonValue* tag = j->find("tag");
    const qv::JsonValue* first = j->find("first");
    const qv::JsonValue* offset = j->find("offset");
    if (!tag || !tag->isString() || tag->string().size() != 8 ||
        tag->string().find_first_not_of("0123456789abcdef") != std::string::npos || !first ||
        !first->isInteger() || first->number() < 0 || first->number() > 4294967295.0 || !offset ||
        !offset->isInteger() || offset->number() < 0 || offset->number() > 1e12)
        return false;
    out.tag = tag->string();
    out.first = static_cast<std::uint32_t>(first->number());
    out.offset = static_cast<std::uint64_t>(offset->number());
    return true;
}

bool EventBatches::next(const qv::DataFolder& folder, const std::string& eventsFile, Batch& out,
                        std::string& note) {
    out = Batch{};
    note.clear();
    Cursor cursor;
    if (!readCursor(folder, cursor)) {
        if (folder.exists(kCursorFile))
            note = fmt::format("{} is damaged; the events are sent again from the start (the "
                               "server keeps each once)",
                               folder.pathOf(kCursorFile));
        cursor = Cursor{};
    }
    std::string current;
    read(folder, eventsFile, current);
    const std::uint32_t currentFirst = firstLineCrc(current);
    if (currentFirst == 0) return false; // no whole line yet
    // An offset beyond the end means the file is not the one followed, even if its first line
    // matches.
    if (cursor.first == currentFirst && cursor.offset <= current.size()) {
        take(current, cursor, out);
        return out.lines > 0 || out.skipped > 0;
    }
    // Another file than the one the cursor follows: the rest of the rotated
    // one first, when the cursor followed that.
    std::string older;
    if (cursor.first != 0 && read(folder, eventsFile + ".1", older) &&
        firstLineCrc(older) == cursor.first && cursor.offset <= older.size()) {
        take(older, cursor, out);
        if (!out.more) {
            // The rotated file is used up, so committing this batch also moves the cursor to the
            // start of the new file under a new tag.
            out.after = Cursor{newTag(), currentFirst, 0};
            out.more = true; // the new file follows
        }
        if (out.lines > 0 || out.skipped > 0) return true;
        cursor = out.after;
        out = Batch{};
    } else {
        if (cursor.first != 0 && note.empty())
            note = "the events file is not the one sent before; it is sent from its start";
        // Kept at once (nothing sent yet): a batch sent again after no
        // answer must carry the same ids, so the tag may not change.
        cursor = Cursor{newTag(), currentFirst, 0};
        Batch start;
        start.after = cursor;
        std::string error;
        if (!commit(folder, start, error)) note = error;
    }
    take(current, cursor, out);
    return out.lines > 0 || out.skipped > 0;
}

// Written atomically, so that an interrupted write does not leave half a cursor.
bool EventBatches::commit(const qv::DataFolder& folder, const Batch& batch, std::string& error) {
    const Cursor& c = batch.after;
    return folder.writeFileAtomic(
        kCursorFile,
        fmt::format("{{\"tag\":\"{}\",\"first\":{},\"offset\":{}}}\n", c.tag, c.first, c.offset),
        error);
}
