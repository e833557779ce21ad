/*
 * Switches between the running view and the death view by changing the death camera's priority: 9
 * while running, 11 after DieEffect. ResetVCams and FollowTarget bring it back to 9. Shakes are
 * separate from this and move the engine camera through tweens.
 */
#include "game/camera/Cam.h"

#include "game/character/Character.h"
#include "game/player/Player.h"

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/tween/Tween.h"

using namespace engine;

namespace {
const TypeRegistration<Cam, KVBehaviour> kCamType{"Cam",
                                                  {{"CamShakeMini", &Cam::CamShakeMini},
                                                   {"CamShakeLight", &Cam::CamShakeLight},
                                                   {"CamShakeHeavy", &Cam::CamShakeHeavy},
                                                   {"FollowTarget", &Cam::FollowTarget},
                                                   {"DieEffect", &Cam::DieEffect}}};
const KVBehaviour::SceneSlot<Cam> kSlot{KVBehaviour::CAM};

constexpr int FOLLOWING_PRIORITY = 9;
constexpr int DEATH_VIEW_PRIORITY = 11;
}  // namespace

void Cam::Fields(FieldVisitor& f) {
    KVBehaviour::Fields(f);
    f("kvCamera", kvCamera);
    f("vcam", vcam);
    f("deadCam", deadCam);
    f("camTarget", camTarget);
}

void Cam::CamShake(float duration, float strength) {
    // Finishing the earlier shake first keeps quick successive calls from adding their offsets
    // together.
    Tweens::Complete(kvCamera.get());
    // The callback tests this reference because the rig may be gone by the time the shake ends.
    Ref<Cam> self(this);
    Tweens::ShakePosition(kvCamera.get(), duration, strength, 10, 90.0f, true).OnComplete([self] {
        if (self) self->vcam->transform()->SetLocalPosition(self->_basePos);
    });
}

void Cam::ResetVCams(Transform* t) {
    // Parenting comes first, so the zero local position is measured from `t` and puts the target
    // on its origin.
    camTarget->SetParent(t);
    camTarget->SetLocalPosition(Vector3::zero);
    vcam->follow = camTarget;
    vcam->lookAt = camTarget;
    deadCam->priority = FOLLOWING_PRIORITY;
    deadCam->follow = camTarget;
    deadCam->lookAt = camTarget;
}

void Cam::FollowTarget() {
    deadCam->priority = FOLLOWING_PRIORITY;
    vcam->follow = camTarget;
    vcam->lookAt = camTarget;
}

void Cam::DieEffect() {
    deadCam->priority = DEATH_VIEW_PRIORITY;
    deadCam->follow = nullptr;
    deadCam->lookAt = CharacterRagdoll();
}

void Cam::EnableVCam(bool enable) {
    vcam->SetEnabled(enable);
    // A camera without a brain is accepted; then only the virtual camera is switched.
    if (CameraBrain* brain = kvCamera->GetComponent<CameraBrain>()) brain->SetEnabled(enable);
}

Transform* Cam::CharacterRagdoll() const {
    // Gives null when the player, the character or its ragdoll root is absent, and DieEffect then
    // leaves the death camera without a look-at target.
    Character* character = PLAYER ? PLAYER->character.get() : nullptr;
    return character && character->ragdollRoot ? character->ragdollRoot->transform() : nullptr;
}
