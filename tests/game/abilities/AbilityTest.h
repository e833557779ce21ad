#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/fx/ParticleSystem.h"
#include "game/abilities/AbilityHolder.h"
#include "game/abilities/AnAbilitySO.h"
#include "game/character/Character.h"
#include "game/flow/Game.h"
#include "game/maps/Map.h"
#include "support/CharacterTest.h"

namespace kvtest {

/// A character's world with ability assets made in code and small effect and sound templates whose
/// copies are counted by name.
class AbilityTest : public CharacterTest {
protected:
    template <class Kind>
    Kind* MakeAbility(float activeTime = 0.0f, float cooldownTime = 0.0f) {
        auto owned = std::make_unique<Kind>();
        Kind* ability = owned.get();
        ability->activeTime = activeTime;
        ability->cooldownTime = cooldownTime;
        _abilities.push_back(std::move(owned));
        return ability;
    }

    /// A detached template object.
    static engine::GameObject* Template(const std::string& name) {
        return engine::GameObject::CreateDetached(name);
    }
    static engine::ParticleSystem* FxTemplate(const std::string& name) {
        auto* fx = Template(name)->AddComponent<engine::ParticleSystem>();
        fx->playOnAwake = false;
        return fx;
    }

    /// The character's primary holder, given `ability`.
    static AbilityHolder* Hold(Character* c, AnAbilitySO* ability) {
        c->PrimaryAbility()->ability = ability;
        return c->PrimaryAbility();
    }

    /// Live objects named `name` (a copy of a template is "<name>(Clone)"), anywhere in the scene.
    static std::vector<engine::GameObject*> Named(const std::string& name) {
        std::vector<engine::GameObject*> found;
        for (engine::GameObject* root : engine::SceneManager::GetActiveScene().GetRootGameObjects()) {
            root->VisitHierarchy(true, [&](const engine::GameObject& go) {
                if (go.name() == name && !go.IsPendingDestroy())
                    found.push_back(const_cast<engine::GameObject*>(&go));
                return true;
            });
        }
        return found;
    }
    static int Copies(const std::string& name) { return static_cast<int>(Named(name + "(Clone)").size()); }

    engine::Transform* MapTransform() const { return game->map->transform(); }

private:
    std::vector<std::unique_ptr<AnAbilitySO>> _abilities;
};

}  // namespace kvtest
