#pragma once
// What an animator tells about one of its states: the record handed to state
// behaviours on entry and returned by Animator::currentStateInfo().
#include <string>
#include <string_view>

namespace qv {

struct AnimatorStateInfo {
    std::string name; // the state's name in its controller
    int nameHash = 0; // Animator::stringToHash(name)
    float normalizedTime =
        0.0f; // playing time / clip length; counts loops (1.5 = halfway through the second)
    float length = 0.0f;          // clip length, seconds
    float speed = 1.0f;           // the state's own speed
    float speedMultiplier = 1.0f; // value of its speed parameter (1 without one)
    bool loop = false;

    bool isName(std::string_view n) const { return n == name; }
};

} // namespace qv
