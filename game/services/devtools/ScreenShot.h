#pragma once
// A development tool: saves screen captures as PNG files in a folder of the
// data folder. P takes a shot; Q shows or hides an on-screen "Shot" button
// (top left) that takes one too.
//
// A file is named by the local date and time, then the title:
// "0305140709img.png" for a shot on 5 March at 14:07:09. A second shot with
// a name already taken gets "-2", "-3", ... before ".png" instead of
// replacing the first.
#include "engine/core/Component.h"
#include "engine/core/Routine.h"

#include <ctime>
#include <set>
#include <string>

class ScreenShot : public qv::Component {
public:
    enum class TIME_STAMP { MMDDHHMMSS = 0, YYYYMMDDHHMMSS = 1 };

    // ---- Set in the scene
    TIME_STAMP _timeStampStyle = TIME_STAMP::MMDDHHMMSS;
    std::string _imageTitle = "img";
    // Folder inside the data folder; leading and trailing slashes optional.
    std::string _screenShotFolder = "/ScreenShots/";
    bool _shotButtonActive = false;

    // Keys, then the on-screen button.
    void update() override;

    // "MMddHHmmss" for MMDDHHMMSS, "yyyyMMddHHmmss" for any other style.
    static std::string getTimeStamp(TIME_STAMP type, const std::tm& local);
    static std::string getTimeStamp(TIME_STAMP type);

private:
    void takeShot();
    // One shot into `folder` (relative to the data folder). Finishes in its
    // first step; the picture is written once the frame is drawn.
    qv::Routine imageShooting(std::string folder, std::string title);
    // Makes the folder if it is missing; false (with an error line) if it cannot.
    bool imagePathCheck(const std::string& folder);

    std::set<std::string> taken_; // file names asked for by this component
};
