#pragma once
// A stage's medal times, in seconds on the play clock, from its stage file:
// a clear at or under a time wins that medal (gold under silver under bronze).
struct MedalTimes {
    float gold = 0.0f;
    float silver = 0.0f;
    float bronze = 0.0f;
};
