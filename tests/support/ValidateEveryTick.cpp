// Every world a test makes checks its own bookkeeping (World::validate, with
// the physics' records) at the end of every tick; a broken index or flag
// fails the running test with the walk's report, frame number included. The
// game binary a test starts does the same (QV_VALIDATE=1, inherited), and
// stops loudly at the first fault.
#include "engine/core/World.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

const bool kValidating = [] {
    qv::World::validateEveryTick(
        true, [](qv::World&, const std::string& report) { ADD_FAILURE() << report; });
    ::setenv("QV_VALIDATE", "1", 1);
    return true;
}();

} // namespace
