#pragma once
// What the tests that run the real game binary share: a scratch folder, a
// child process with its standard error captured, and whole-file reads.
#include <filesystem>
#include <string>

namespace test_support {

// A fresh folder under the system's temporary folder, removed again at the end.
class TempDir {
public:
    explicit TempDir(const std::string& prefix = "qv-test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Writes `text` to a file in the folder; returns its full path.
    std::string file(const std::string& name, const std::string& text) const;

private:
    std::filesystem::path path_;
};

struct ProcessResult {
    int exitCode = -1;  // -1 when the process did not exit normally
    std::string errors; // its standard error (standard output is dropped)
};

// Runs a shell command line, capturing its standard error.
ProcessResult runCapturingErrors(const std::string& commandLine);

// The game binary under test followed by `args`.
ProcessResult runGameBinary(const std::string& args);

std::string readWholeFile(const std::filesystem::path& p);

// How many times `what` occurs in `text` (overlaps counted).
size_t occurrences(const std::string& text, const std::string& what);

} // namespace test_support
