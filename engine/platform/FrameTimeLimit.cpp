/*
 * After a heavy tick, a 0.1 s frame is given as 2/60 s; shorter ones pass unchanged.
 */
#include "engine/platform/FrameTimeLimit.h"

namespace qv {

float FrameTimeLimit::frameTime(float realDt) const {
    return heavy_ && realDt > kAfterHeavy ? kAfterHeavy : realDt;
}

} // namespace qv
