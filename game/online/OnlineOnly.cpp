/*
 * Matches the listed objects to the presence of a race server, touching only those whose state
 * differs.
 */
#include "game/online/OnlineOnly.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "game/online/OnlineService.h"

void OnlineOnly::show() {
    bool online = OnlineService::find(world()) != nullptr;
    for (const qv::Ref<qv::GameObject>& o : objects)
        if (o && o->activeSelf() != online) o->setActive(online);
}
