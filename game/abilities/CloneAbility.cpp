/*
 * Spawns faster copies of the caster around it and tracks them in _clones until they are removed.
 * A clone leaves by one path, RemoveClone, reached either from its own onKilled event or from
 * OnEnterCooldown, which clears out whatever is left. The list lives in the asset, so it describes
 * one user's clones at a time.
 */
#include "game/abilities/CloneAbility.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/Instantiate.h"
#include "engine/core/Fields.h"
#include "engine/core/Random.h"
#include "engine/core/TypeRegistry.h"
#include "game/character/Character.h"
#include "game/flow/Game.h"

using namespace engine;

namespace {
const TypeRegistration<CloneAbility, AnAbilitySO> kType{"CloneAbility"};

constexpr float kSpread = 15.0f;
constexpr float kMaxYaw = 10.0f;
constexpr float kCloneSpeedFactor = 1.5f;
constexpr float kFxLife = 2.0f;
}  // namespace

void CloneAbility::Fields(FieldVisitor& f) {
    AnAbilitySO::Fields(f);
    f("nbClones", nbClones);
    f("fxOnCloneSpawned", fxOnCloneSpawned);
}

void CloneAbility::UseAbility(Character* caster) {
    _clones.clear();
    // Counts whole clones without rounding up: 2.7 runs for i = 1 and 2, and 0.9 runs for none.
    for (int i = 1; nbClones >= static_cast<float>(i); ++i) SpawnClone(caster);
}

void CloneAbility::Prepare(Character* caster) {
    AnAbilitySO::Prepare(caster);
    // Clones have the caster's shape, weapon models included: ready ones for the shape it has now.
    const auto clones = static_cast<size_t>(std::max(0.0f, nbClones));
    // Room for the whole set now, so that emplace_back in SpawnClone need not grow the vector
    // during play.
    _clones.reserve(clones);
    if (caster) PrepareCopies(caster->gameObject(), clones);
    // Two effects per clone, one at its creation and one at its removal.
    if (fxOnCloneSpawned) PrepareCopies(fxOnCloneSpawned->gameObject(), 2 * clones);
}

void CloneAbility::SpawnClone(Character* caster) {
    PlaySound();
    const Transform* body = caster->transform();
    // The height offset is then mirrored upwards: with the caster at height 2, a point at -4
    // becomes 2 + 6 = 8.
    glm::vec3 point = body->position() + Random::insideUnitSphere() * kSpread;
    // Never below the caster.
    point.y = body->position().y + std::fabs(point.y - body->position().y);
    const glm::quat rotation =
        Quaternion::AngleAxis(Random::Range(-kMaxYaw, kMaxYaw), Vector3::up) * body->rotation();
    GameObject* copy = Instantiate(caster->gameObject(), point, rotation, Game::LevelParent());
    Character* clone = copy ? copy->GetComponent<Character>() : nullptr;
    if (!clone) return;
    clone->runSpeed *= kCloneSpeedFactor;
    clone->onKilled.Add(clone, [this, clone] { RemoveClone(clone); });
    _clones.emplace_back(clone);
    SpawnFx(point);
}

void CloneAbility::RemoveClone(Character* clone) {
    // The position is read before the clone is handed to Destroy below.
    SpawnFx(clone->transform()->position());
    std::erase_if(_clones, [clone](const Ref<Character>& c) { return c.get() == clone; });
    Object::Destroy(clone->gameObject());
}

void CloneAbility::OnEnterCooldown() {
    // Each pass must shorten the list or the loop would not end: RemoveClone erases the live front
    // entry itself, and the other branch drops an empty reference.
    while (!_clones.empty()) {
        Character* clone = _clones.front().get();
        if (clone) {
            RemoveClone(clone);
        } else {
            _clones.erase(_clones.begin());  // went with its map
        }
    }
}

void CloneAbility::SpawnFx(const glm::vec3& position) const {
    if (!fxOnCloneSpawned) return;
    if (ParticleSystem* fx =
            Instantiate(fxOnCloneSpawned.get(), position, Quaternion::identity, Game::LevelParent()))
        Object::Destroy(fx->gameObject(), kFxLife);
}
