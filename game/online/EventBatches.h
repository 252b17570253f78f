#pragma once
// The app-event lines the game keeps (AppEventsService's file) sent to the
// race server in batches. What was sent is a cursor in kCursorFile: the
// events file it follows (told by a tag of its own and the CRC of the file's
// first line, which stays when the file grows), and the byte offset up to
// which the server has taken the lines. A batch moves the cursor only after
// the server's answer (commit), so a batch that got no answer is sent again,
// with the same ids: each line's id is "<tag>-<offset of the line>", which
// the server stores once.
//
// When the events file has been rotated (it became "<name>.1"), the rest of
// the old file goes first, then the new file from its start.
#include <cstdint>
#include <string>

namespace qv {
class DataFolder;
}

class EventBatches {
public:
    static constexpr const char* kCursorFile = "online/events-sent.json";
    // Under the server's 1000 lines and 64 KiB.
    static constexpr std::size_t kMaxLines = 500;
    static constexpr std::size_t kMaxBytes = 60000;

    struct Cursor {
        std::string tag;          // 8 hex digits, made for each events file followed
        std::uint32_t first = 0;  // CRC-32 of the file's first line (0: none seen)
        std::uint64_t offset = 0; // bytes of the file the server has
    };
    struct Batch {
        std::string body; // one JSON object per line, each with its "id"
        std::size_t lines = 0;
        std::size_t skipped = 0; // lines that are no JSON object (a cut line): not sent
        Cursor after;            // the cursor once the server has the batch
        bool more = false;       // lines are left after it
    };

    // The next batch from `eventsFile`; false when nothing is left to send.
    // `note` says, for the log, when the cursor had to start again.
    static bool next(const qv::DataFolder& folder, const std::string& eventsFile, Batch& out,
                     std::string& note);
    static bool commit(const qv::DataFolder& folder, const Batch& batch, std::string& error);

    static bool readCursor(const qv::DataFolder& folder, Cursor& out);
};
