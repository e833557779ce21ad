#pragma once

#include <glm/glm.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/tween/Tween.h"
#include "game/input/Movable.h"
#include "game/weapons/WeaponName.h"

class Character;

/// The person holding the phone: creates and replaces the live character under itself, steers it with
/// the pan, jumps it on short taps, turns it back to straight ahead when a pan ends, loses the level
/// when it is killed, and gives it the equipped weapon's ability and models.
class Player : public Movable {
public:
    /// Steering sensitivity: the share of a pan delta that one second of frame time gives the yaw.
    static constexpr float SENSITIVITY_AB = 11.0f;
    /// Reference screen width, pixels: a pan delta turns the yaw scaled by the screen's width over it.
    static constexpr float REFERENCE_WIDTH = 1248.0f;
    /// A press is a jump tap when it lasts under TAP_DURATION seconds, comes over TAP_INTERVAL seconds
    /// after the last jump and moves under TAP_MOVEMENT of the screen.
    static constexpr float TAP_DURATION = 0.5f;
    static constexpr float TAP_INTERVAL = 0.5f;
    static constexpr float TAP_MOVEMENT = 0.05f;

    /// The live character; none before the first spawn.
    engine::Ref<Character> character;
    /// Played at every spawn, above and behind the spawn point.
    engine::Ref<engine::ParticleSystem> fxSmoke;
    /// Half-cooldown perk for the rest of the run; never saved.
    bool hasHalfCd = false;
    /// Template of the selected character (set by the selection screen, used by the revive).
    engine::Ref<Character> CurrentCharacterPrefab;
    engine::Ref<Character> CurrentCharacterClonePrefab;
    /// The equipped weapon, loaded when the player wakes.
    WeaponName CurrentWeaponName = WeaponName::None;

    void Fields(engine::FieldVisitor& f) override;

    /// Last horizontal pan delta (reference pixels) that steered the character; kept after the pan.
    float PanDeltaX() const { return _panDeltaX; }
    /// False from the start of a pan until it ends.
    bool IsPanUp() const { return _isPanUp; }

    /// Replaces the live character by a copy of `pfCharacter` at `spawnPoint`. Without `moveCam` at
    /// once, the camera following the new character; with it the camera target travels to the spawn
    /// point in 1.5 s and the character comes 1 s in, frozen for 1.5 s and invincible for 2 s.
    void ReSpawnCharacter(Character* pfCharacter, engine::Transform* spawnPoint, bool moveCam);
    /// Turns the live character back to the player's own orientation; called at every pan end.
    virtual void WatchForward();
    /// Equips a weapon on the live character and saves it (None: models removed, nothing saved).
    void EquipWeapon(WeaponName weaponName);

    using Movable::GesturePanDelta;
    using Movable::GesturePanDown;
    using Movable::GesturePanUp;
    void GesturePanDelta(float x, float y, engine::PanGestureRecognizer* pan) override;
    void GesturePanDown() override;
    void GesturePanDown(engine::PanGestureRecognizer* pan) override;
    void GesturePanUp(engine::PanGestureRecognizer* pan) override;

    void Awake() override;

protected:
    void Start() override;

private:
    void SpawnCharacter(Character* pfCharacter, engine::Transform* spawnPoint, bool freeze);
    /// The weapon's ability holder and models on the live character (EquipWeapon's steps after saving).
    void GiveWeapon(WeaponName weaponName);
    void RemoveWeaponModels();
    void OnCharacterKilled();
    void RefreshAbilityHud();
    static glm::vec2 NormalisedFocus(const engine::PanGestureRecognizer* pan);

    float _jumpTime = 0.0f;
    float _lastJumpTime = 0.0f;
    glm::vec2 _lastFocus{0.0f, 0.0f};
    engine::Tween _tweenRotation;
    engine::Ref<engine::GameObject> _backWeapon;
    engine::Ref<engine::GameObject> _handWeapon;
    float _panDeltaX = 0.0f;
    bool _isPanUp = false;
};
