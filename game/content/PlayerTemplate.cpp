#include "game/content/PlayerTemplate.h"

#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "game/content/FigureModel.h"
#include "game/player/PlayerCtrl.h"

void buildPlayer(qv::GameObject& player, int startSlot, float baseSpeed) {
    PlayerCtrl& runner = player.addComponent<PlayerCtrl>();
    runner.playerPrefab = playerModelTemplate();
    runner.dropEffect = dropEffectTemplate();
    runner.moveActiveCableIndex = startSlot;
    runner.baseSpeed = baseSpeed;
    // The trigger volume round the standing figure: the player's point is on
    // the cable, the figure stands on it.
    qv::BoxCollider& box = player.addComponent<qv::BoxCollider>();
    box.setSize(qv::Vec3(0.35f, 0.95f, 0.35f));
    box.setCenter(qv::Vec3(0, 0.47f, 0));
    box.setTrigger(true);
}
