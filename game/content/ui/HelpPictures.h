#pragma once
// The pictures of the help view, drawn in code on a round badge (128 x 128):
// the eight flick directions, a walker on a cable, a spark on a cable, and
// the goal tower with its flag; and the padlock of a locked stage button.
#include "engine/render/Image.h"

#include <memory>

struct HelpPictures {
    static std::shared_ptr<qv::Image> flick();
    static std::shared_ptr<qv::Image> walker();
    static std::shared_ptr<qv::Image> pulse();
    static std::shared_ptr<qv::Image> goal();
    static std::shared_ptr<qv::Image> padlock();
};
