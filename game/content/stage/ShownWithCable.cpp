/*
 * Mirrors the line's enabled state onto this object's mesh renderer; a missing line counts as
 * disabled and hides the mesh.
 */
#include "game/content/stage/ShownWithCable.h"

#include "engine/core/GameObject.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"

void ShownWithCable::onEnable() {
    mesh_ = qv::Ref<qv::MeshRenderer>(gameObject().getComponent<qv::MeshRenderer>());
    lateUpdate();
}

void ShownWithCable::lateUpdate() {
    if (qv::MeshRenderer* m = mesh_.get()) m->setEnabled(line && line->enabled());
}
