/*
 * Takes screen captures on a key or an on-screen button and saves them as PNG files in the data
 * folder. takeShot() starts a routine that checks saving, title and folder, picks a free name and
 * hands the render system a capture with a save callback. The picture is written later than the
 * name is picked, so taken_ remembers the names already given out.
 */
#include "game/services/devtools/ScreenShot.h"

#include "engine/core/World.h"
#include "engine/render/Image.h"
#include "engine/render/RenderSystem.h"
#include "engine/store/DataFolder.h"
#include "engine/ui/UiSystem.h"

#include <fmt/format.h>

namespace {

// "/ScreenShots/" -> "ScreenShots/": the folder as a path inside the data folder.
std::string relativeFolder(const std::string& folder) {
    // The result is either empty, meaning the data folder itself, or ends in a slash, so a file
    // name can be added directly: "/a" gives "a/", and "//" gives "".
    size_t start = folder.find_first_not_of('/');
    if (start == std::string::npos) return {};
    std::string rel = folder.substr(start);
    if (rel.back() != '/') rel += '/';
    return rel;
}

} // namespace

void ScreenShot::update() {
    qv::Input& input = world().input();
    if (input.keyDown(qv::Key::Q)) _shotButtonActive = !_shotButtonActive;
    if (input.keyDown(qv::Key::P)) takeShot();
    if (_shotButtonActive && world().system<qv::UiSystem>().gui().button(10, 10, 40, 20, "Shot"))
        takeShot();
}

void ScreenShot::takeShot() {
    startRoutine(imageShooting(relativeFolder(_screenShotFolder), _imageTitle));
}

qv::Routine ScreenShot::imageShooting(std::string folder, std::string title) {
    qv::DataFolder& data = world().system<qv::DataFolder>();
    if (data.savingOff()) {
        world().log().info("ScreenShot: not taken (saving is off)");
        co_return;
    }
    if (data.writesDiscarded()) {
        // A replay's P presses: playing a run back leaves the folder as it was.
        world().log().info("ScreenShot: not taken (a replay writes nothing)");
        co_return;
    }
    // A slash in the title would make part of the file name a folder.
    if (title.find_first_of("/\\") != std::string::npos) {
        world().log().errorf("ScreenShot: the title '{}' cannot be part of a file name", title);
        co_return;
    }
    if (!imagePathCheck(folder)) co_return;
    std::string path = folder.empty() ? data.root() + "/" : data.pathOf(folder);

    std::string stamp = getTimeStamp(_timeStampStyle);
    std::string fileName = stamp + title + ".png";
    // Both tests are needed: taken_ knows names whose files may not be written yet, and exists()
    // knows files this component did not ask for. If "0305140709img.png" is taken,
    // "0305140709img-2.png" is tried next.
    for (int n = 2; taken_.count(fileName) || data.exists(folder + fileName); ++n)
        fileName = fmt::format("{}{}-{}.png", stamp, title, n);
    taken_.insert(fileName);

    // Saved as every other file of the data folder is, under a name that must
    // be new: a file or a link that appeared there meanwhile is left alone.
    qv::RenderSystem::Capture capture;
    capture.where = path + fileName;
    // The path is copied because the routine has ended by the time this runs; the data folder is
    // held by reference and must still exist then. If encoding fails, nothing is written.
    capture.save = [&data, rel = folder + fileName](const qv::Image& picture, std::string& error) {
        std::string png;
        return picture.encodePng(png, error) &&
               data.writeFileAtomic(rel, png, error, qv::DataFolder::Replace::No);
    };
    world().system<qv::RenderSystem>().requestCapture(std::move(capture));
    world().log().info("Title: " + fileName);
    world().log().info("Directory: " + path);
}

bool ScreenShot::imagePathCheck(const std::string& folder) {
    qv::DataFolder& data = world().system<qv::DataFolder>();
    std::string path = folder.empty() ? data.root() + "/" : data.pathOf(folder);
    // pathOf() gives an empty path for a folder outside the data folder. The root case above
    // cannot end up here, as it has at least a slash.
    if (path.empty()) {
        world().log().errorf("ScreenShot: the folder '{}' is not inside the data folder",
                             _screenShotFolder);
        return false;
    }
    if (data.exists(folder)) {
        world().log().info("The path exists");
        return true;
    }
    std::string error;
    if (!data.ensureFolder(folder, error)) {
        world().log().errorf("ScreenShot: {}", error);
        return false;
    }
    world().log().info("CreateFolder: " + path);
    return true;
}

// std::tm counts months from 0 and years from 1900, hence the additions: 5 March 2024, 14:07:09
// has tm_mon 2 and tm_year 124, and the long style gives "20240305140709".
std::string ScreenShot::getTimeStamp(TIME_STAMP type, const std::tm& t) {
    if (type == TIME_STAMP::MMDDHHMMSS)
        return fmt::format("{:02}{:02}{:02}{:02}{:02}", t.tm_mon + 1, t.tm_mday, t.tm_hour,
                           t.tm_min, t.tm_sec);
    return fmt::format("{:04}{:02}{:02}{:02}{:02}{:02}", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                       t.tm_hour, t.tm_min, t.tm_sec);
}

std::string ScreenShot::getTimeStamp(TIME_STAMP type) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    // Fills a local struct, unlike localtime, whose result lies in a shared buffer.
    localtime_r(&now, &local);
    return getTimeStamp(type, local);
}
