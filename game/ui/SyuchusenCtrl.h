#pragma once
// The speed-lines overlay: radial lines shown while the runner goes fast.
// Its own transform is the root of the lines; the root's scale switches them
// on (one) and off (zero). (The lines themselves come with the screen effects.)
#include "game/flow/SingletonMonoBehaviour.h"

class SyuchusenCtrl : public SingletonMonoBehaviour<SyuchusenCtrl> {
public:
    void setActive(bool flg);
};
