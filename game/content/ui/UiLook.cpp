/*
 * Looks up the UI's bold font, leaving it null when none is found.
 */
#include "game/content/ui/UiLook.h"

#include <filesystem>

UiLook UiLook::load() {
    UiLook look;
    std::string regular = qv::Font::findDefaultFontFile();
    if (regular.empty()) return look;
    auto path = std::filesystem::path(regular).parent_path() / "DejaVuSans-Bold.ttf";
    std::error_code ec;
    // With an error_code, a failed check returns false instead of throwing.
    if (!std::filesystem::exists(path, ec)) return look;
    std::string error;
    look.bold = qv::Font::load(path.string(), error);
    return look;
}
