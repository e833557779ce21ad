#include "app/Autopilot.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/math/Math.h"
#include "engine/physics/Bounds.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/sdk/AdMediation.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "game/abilities/AbilityHolder.h"
#include "game/abilities/AxeAbility.h"
#include "game/abilities/CloneAbility.h"
#include "game/abilities/DashAbility.h"
#include "game/abilities/DeltaPlane.h"
#include "game/abilities/FlyAbility.h"
#include "game/abilities/ItemsThrow.h"
#include "game/abilities/JumpAbility.h"
#include "game/abilities/MeleeAbility.h"
#include "game/abilities/ShieldAbility.h"
#include "game/abilities/SpeedBoost.h"
#include "game/abilities/Strike.h"
#include "game/character/Character.h"
#include "game/enemies/Bomb.h"
#include "game/enemies/Samurai.h"
#include "game/input/PanController.h"
#include "game/maps/Map.h"
#include "game/player/Player.h"
#include "game/progress/DataManager.h"
#include "menus/items/UIAbility.h"
#include "menus/items/UI_Skin.h"
#include "menus/screens/AbilityHud.h"
#include "menus/screens/MenuGame.h"
#include "menus/screens/MenuHome.h"
#include "menus/screens/MenuLose.h"
#include "menus/screens/MenuWeapon.h"
#include "menus/screens/MenuWin.h"
#include "menus/selection/MenuCharacterSelection.h"
#include "services/KVManager.h"
#include "services/ads/AdsManager.h"
#include "services/rating/KVRatePopup.h"

using namespace engine;

namespace {
constexpr int kFinger = 0;
constexpr int kButtonFinger = 1;
// Seconds between two taps on ability buttons, so one tap is taken before the next is thought of.
constexpr float kAbilitySpacing = 0.5f;
// A samurai counts as in the way within this distance of the course's line.
constexpr float kSamuraiLaneWidth = 5.0f;
constexpr float kShieldReach = 20.0f;
constexpr float kThrowReach = 25.0f;
constexpr float kCloneReach = 35.0f;
// A strike is tapped when a samurai will be this close to where it lands (kStrikeReach ahead, kStrikeDelay
// after the tap): the samurai moves meanwhile, and the damaging object has a size of its own.
constexpr float kStrikeTolerance = 4.0f;
// Seconds of run after a dash or a leap lands that must be on ground, and free of obstacles.
constexpr float kLandingGroundSeconds = 0.3f;
constexpr float kLandingRoomSeconds = 0.8f;
// How long after a late jump the fall it causes may last.
constexpr float kMistakeSeconds = 3.0f;
// How far ahead (units) the middle of the course is looked for, and the distance over which the
// character is aimed back at it.
constexpr float kMiddleLookAhead = 8.0f;
constexpr float kAimDistance = 6.0f;
// The ground under the character is looked for just past its body.
constexpr float kGroundLookAhead = 1.5f;
constexpr float kMaxAimYaw = 40.0f;
// Lanes are tried across the ground ahead; an obstacle that far along a lane closes it.
constexpr float kLaneStep = 0.5f;
constexpr float kLaneLookAhead = 30.0f;
// The character is 1 unit wide; lanes keep a margin on both sides.
constexpr float kBodyHalfWidth = 0.5f;
constexpr float kLaneHalfWidth = 1.0f;
// In the air, obstacles that far below the feet are still in the way of the landing.
constexpr float kLandingDrop = 1.5f;
constexpr float kYawTolerance = 2.0f;
// A press shorter than the game's tap duration is a jump tap, so steering drags are held longer; the margin
// is a few frames, as the game times the press on the frames it sees the finger go down and up.
constexpr float kMinDragSeconds = Player::TAP_DURATION + 0.1f;
// The game ignores a tap within its tap interval of the last jump, timed from the jump, which comes a frame
// or two after the tap was decided: the margin covers those frames.
constexpr float kTapSpacing = Player::TAP_INTERVAL + 0.05f;
constexpr float kMaxDragPixelsPerFrame = 240.0f;
// A tap reaches the game two frames after it is decided (down, then up); look that far ahead and more.
constexpr float kReactionSeconds = 0.08f;
// A kamikaze's bomb goes off within 7 units of it, and its blast reaches further: from this far ahead
// until it is this far behind, the character keeps to the lane furthest from it, this far from the edge
// of the ground (a wider stretch of roof is taken only once on it).
constexpr float kKamikazeAhead = 40.0f;
constexpr float kKamikazeBehind = 8.0f;
constexpr float kKamikazeEdgeMargin = 1.5f;
// Every that many home screens, from the first on, the weapons screen is visited.
constexpr int kWeaponVisitEvery = 2;

float SignedYaw(const Transform* t) {
    float yaw = t->localEulerAngles().y;
    if (yaw > 180.0f) yaw -= 360.0f;
    return yaw;
}
}  // namespace

void Autopilot::Update() {
    Game* game = KVBehaviour::GAME.get();
    if (!game) return;
    const float now = Time::time();
    if (game->state() != _seenState) {
        _seenState = game->state();
        _stateSince = now;
        _pressed = false;
        if (_finger != Finger::Up) Release();
        if (_seenState == Game::States::Home) {
            ++_homeVisits;
            _browsed = _skinPicked = false;
            _weaponVisit = _homeVisits % kWeaponVisitEvery == 1 ? WeaponVisit::Open : WeaponVisit::Done;
        }
        if (_seenState == Game::States::Playing) RollMistake();
        _reviveRefused = _revivePending = false;
    }
    if (WatchAdvert()) return;
    switch (game->state()) {
        case Game::States::Home:
            AtHome(game);
            break;
        case Game::States::Playing: {
            Player* player = KVBehaviour::PLAYER.get();
            Character* character = player ? player->character.get() : nullptr;
            if (!handsOff && character && character->isAlive()) WhilePlaying(character);
            break;
        }
        case Game::States::Win:
        case Game::States::Lose:
            AfterLevel(game);
            break;
        default:
            break;
    }
}

Button* FindScreenButton(Component* screen, const char* name) {
    if (!screen || !screen->gameObject()->activeInHierarchy()) return nullptr;
    Button* found = nullptr;
    screen->gameObject()->VisitHierarchy(false, [&](const GameObject& go) {
        if (go.name() == name) found = go.GetComponent<Button>();
        return found == nullptr;
    });
    return found && found->interactable ? found : nullptr;
}

bool Autopilot::TapButton(Component* screen, const char* name) {
    Button* found = FindScreenButton(screen, name);
    if (!found) return false;
    const RectTransform* rect = RectTransform::Of(found->gameObject());
    if (!rect) return false;
    Input::Touch().Tap(rect->GetWorldRect().center(), kButtonFinger);
    return true;
}

bool Autopilot::TapAbility(Game* game, const Situation& s, float now) {
    const AbilityHud* hud = game->menuGame ? game->menuGame->abilityHud.get() : nullptr;
    if (!hud) return false;
    for (const Ref<UIAbility>& slot : {hud->bPrimaryAbility, hud->bSecondaryAbility, hud->bWeaponAbility}) {
        if (!slot || !slot->bAbility || !slot->bAbility->IsActive() || !slot->bAbility->IsInteractable())
            continue;
        const AbilityHolder* holder = slot->abilityHolder();
        if (!holder || !holder->ability || !Wants(*holder->ability, s)) continue;
        const RectTransform* rect = RectTransform::Of(slot->bAbility->gameObject());
        if (!rect) continue;
        Input::Touch().Tap(rect->GetWorldRect().center(), kButtonFinger);
        _lastAbilityAt = now;
        ++_abilityTaps;
        return true;
    }
    return false;
}

bool Autopilot::Wants(const AnAbilitySO& ability, const Situation& s) const {
    const glm::vec3 feet = s.feet;
    if (const auto* dash = dynamic_cast<const DashAbility*>(&ability))
        return s.overGap && SafeLanding(feet + s.heading * dash->dashLength, feet.y + 0.5f, s);
    if (const auto* leap = dynamic_cast<const JumpAbility*>(&ability)) {
        // Taken when the wind-up ends at the edge, and only when the flight comes down on a roof.
        const float base = s.character->speedBase;
        const float windUp = JumpAbility::WIND_UP_TIME * base * leap->speedMultiplier;
        if (!s.grounded || GapAt(feet + s.forward * 2.0f) || !GapAt(feet + s.forward * windUp)) return false;
        const float g = std::max(1.0f, -Physics::gravity().y);
        // The flight as JumpAbility makes it: up until the slam, then down from its speed.
        const float slamDelay = JumpAbility::SLAM_DELAY;
        const float slamSpeed = -JumpAbility::SLAM_SPEED;
        const float top = JumpAbility::LEAP_UP * slamDelay - 0.5f * g * slamDelay * slamDelay;
        const float fall = (-slamSpeed + std::sqrt(slamSpeed * slamSpeed + 2.0f * g * top)) / g;
        const float landing = windUp + (slamDelay + fall) * base;
        for (float d : {landing - 4.0f, landing, landing + 4.0f})
            if (!SafeLanding(feet + s.forward * d, feet.y + top, s)) return false;
        return true;
    }
    if (dynamic_cast<const FlyAbility*>(&ability) || dynamic_cast<const DeltaPlane*>(&ability))
        return s.fallingIntoGap;
    if (dynamic_cast<const ShieldAbility*>(&ability)) return s.samuraiAhead < kShieldReach;
    if (dynamic_cast<const AxeAbility*>(&ability) || dynamic_cast<const MeleeAbility*>(&ability))
        return std::fabs(s.strikeTargetAhead - (kStrikeReach + kStrikeDelay * s.speed)) < kStrikeTolerance;
    if (dynamic_cast<const ItemsThrow*>(&ability)) return s.grounded && s.samuraiAhead < kThrowReach;
    if (dynamic_cast<const CloneAbility*>(&ability)) return s.samuraiAhead < kCloneReach;
    if (dynamic_cast<const SpeedBoost*>(&ability)) return s.grounded && s.clearStretch;
    return false;
}

Autopilot::Situation Autopilot::Look(Character* character, const glm::vec3& feet, const glm::vec3& forward,
                                     float speed, bool gapAhead) const {
    Situation s;
    s.character = character;
    s.feet = feet;
    s.forward = forward;
    s.heading = character->transform()->forward();
    s.speed = speed;
    s.grounded = Grounded(feet);
    const bool groundBelow = LandsOn(feet, feet.y + 0.5f);
    // In the air only once the flight comes down: a jump or a leap on its way up still carries.
    const float vy = character->rb ? character->rb->velocity().y : 0.0f;
    const bool descending = !s.grounded && vy < 0.0f;
    s.overGap = (s.grounded && gapAhead) || (descending && !groundBelow);
    s.fallingIntoGap = descending && !groundBelow && !LandsOn(feet + forward * speed * 0.5f, feet.y);
    s.clearStretch = !GapAhead(feet, forward, speed * 2.0f) && !ObstacleAhead(feet, forward, speed * 2.0f);
    s.samuraiAhead = SamuraiAhead(feet, forward, true);
    s.strikeTargetAhead = SamuraiAhead(feet, forward, false);
    return s;
}

bool Autopilot::LandsOn(const glm::vec3& point, float maxTop) const {
    // The first thing met from high above, the character itself aside.
    const Player* player = KVBehaviour::PLAYER.get();
    const Transform* self = player && player->character ? player->character->transform() : nullptr;
    std::array<RaycastHit, 16> hits;
    const int count =
        Physics::RaycastNonAlloc(point + Vector3::up * 60.0f, -Vector3::up, hits, 120.0f,
                                 Physics::DefaultRaycastLayers, QueryTriggerInteraction::Ignore);
    for (const RaycastHit& hit : std::span(hits).first(static_cast<size_t>(count))) {
        if (self && hit.collider->transform()->IsChildOf(self)) continue;
        return !hit.collider->CompareTag("Obstacle") && hit.point.y <= maxTop;
    }
    return false;
}

bool Autopilot::SafeLanding(const glm::vec3& point, float maxTop, const Situation& s) const {
    // Room to react after the landing: ground on, and nothing to hit for a while.
    const float room = s.speed * kLandingRoomSeconds;
    if (!LandsOn(point, maxTop) || !LandsOn(point + s.forward * (s.speed * kLandingGroundSeconds), maxTop))
        return false;
    const glm::vec3 right = glm::cross(Vector3::up, s.forward);
    for (float side : {-kBodyHalfWidth, 0.0f, kBodyHalfWidth}) {
        RaycastHit hit;
        RaycastHit ground;
        if (!Physics::Raycast(point + right * side + Vector3::up * 60.0f, -Vector3::up, ground, 120.0f,
                              Physics::DefaultRaycastLayers, QueryTriggerInteraction::Ignore))
            return false;
        const glm::vec3 origin = ground.point + Vector3::up * 0.5f;
        if (Physics::Raycast(origin, s.forward, hit, room, Physics::DefaultRaycastLayers,
                             QueryTriggerInteraction::Ignore) &&
            hit.collider->CompareTag("Obstacle"))
            return false;
    }
    return true;
}

bool Autopilot::GapAt(const glm::vec3& feetThere) const {
    // Ground that rises ahead (a ramp) is no gap; the pit floor far below is.
    RaycastHit hit;
    if (!Physics::Raycast(feetThere + Vector3::up * 3.0f, -Vector3::up, hit, 20.0f,
                          Physics::DefaultRaycastLayers, QueryTriggerInteraction::Ignore))
        return true;
    return hit.collider->CompareTag("Obstacle") && hit.point.y < feetThere.y - 2.0f;
}

namespace {
bool ArmedKamikaze(const Samurai& samurai) {
    const Bomb* bomb = samurai.GetComponentInChildren<Bomb>();
    return bomb && !bomb->hasExploded();
}
}  // namespace

float Autopilot::SamuraiAhead(const glm::vec3& feet, const glm::vec3& forward,
                              bool withArmedKamikazes) const {
    const Map* map = KVBehaviour::GAME ? KVBehaviour::GAME->map.get() : nullptr;
    float nearest = 1e9f;
    if (!map) return nearest;
    const glm::vec3 right = glm::cross(Vector3::up, forward);
    for (const Ref<Samurai>& samurai : map->samurais) {
        if (!samurai || !samurai->isAlive() || !samurai->gameObject()->activeInHierarchy()) continue;
        if (!withArmedKamikazes && ArmedKamikaze(*samurai)) continue;
        const glm::vec3 to = samurai->transform()->position() - feet;
        const float along = glm::dot(to, forward);
        if (along > 0.0f && std::fabs(glm::dot(to, right)) < kSamuraiLaneWidth)
            nearest = std::min(nearest, along);
    }
    return nearest;
}

bool Autopilot::KamikazeNear(const glm::vec3& feet, const glm::vec3& forward, float& kamikazeX) const {
    const Map* map = KVBehaviour::GAME ? KVBehaviour::GAME->map.get() : nullptr;
    if (!map) return false;
    const Transform* course = KVBehaviour::PLAYER->transform();
    float nearest = kKamikazeAhead;
    bool found = false;
    for (const Ref<Samurai>& samurai : map->samurais) {
        if (!samurai || !samurai->isAlive() || !samurai->gameObject()->activeInHierarchy()) continue;
        if (!ArmedKamikaze(*samurai)) continue;
        const glm::vec3 at = samurai->transform()->position();
        const float along = glm::dot(at - feet, forward);
        if (along < -kKamikazeBehind || std::fabs(along) >= nearest) continue;
        nearest = std::fabs(along);
        kamikazeX = course->InverseTransformPoint(at).x;
        found = true;
    }
    return found;
}

void Autopilot::AtHome(Game* game) {
    const float now = Time::time();
    if (_pressed || now - _stateSince < HOME_WAIT || now - _lastHomeTapAt < HOME_TAP_SPACING) return;
    if (HomeStep(game)) _lastHomeTapAt = now;
}

bool Autopilot::HomeStep(Game* game) {
    MenuHome* home = game->menuHome.get();
    if (!home) return false;
    if (AnswerRatePrompt(game)) return true;
    if (VisitWeapons(game)) return true;
    if (!_browsed && _homeVisits % BROWSE_EVERY == 0) {
        _browsed = true;
        if (TapButton(home->menuCharacterSelection.get(), "BtRight")) {
            Say("next character");
            ++_charactersBrowsed;
            return true;
        }
    }
    if (!_skinPicked && _homeVisits % BROWSE_EVERY == 1 && _homeVisits > 1) {
        _skinPicked = true;
        if (PickOtherSkin(game)) return true;
    }
    _pressed = TapButton(home, "BPlay");
    return _pressed;
}

bool Autopilot::AnswerRatePrompt(Game* game) {
    const KVRatePopup* prompt = game->menuHome->ratePopup.get();
    if (!prompt || !prompt->gameObject()->activeInHierarchy()) return false;
    // The first time a person puts it off; the next time they give five stars.
    if (_ratePromptsClosed == 0) {
        if (!TapButton(game->menuHome.get(), "BRateClose")) return false;
        Say("rating prompt: not now");
        ++_ratePromptsClosed;
        return true;
    }
    if (!TapButton(game->menuHome.get(), "Star5")) return false;
    Say("rating prompt: five stars");
    ++_ratePromptsAnswered;
    return true;
}

bool Autopilot::PickOtherSkin(Game* game) {
    const MenuCharacterSelection* selection = game->menuHome->menuCharacterSelection.get();
    const Player* player = KVBehaviour::PLAYER.get();
    DataManager* data = KVBehaviour::DATAMANAGER.get();
    if (!selection || !player || !player->character || !data) return false;
    const int rows = static_cast<int>(selection->skinButtonList.size());
    if (rows < 2) return false;
    const int selected = data->GetNumCharacterSkinSelected(player->character->nickname);
    const UI_Skin* row = selection->skinButtonList[static_cast<size_t>((selected + 1) % rows)].get();
    const RectTransform* rect = row ? RectTransform::Of(row->gameObject()) : nullptr;
    if (!rect || !row->gameObject()->activeInHierarchy()) return false;
    Input::Touch().Tap(rect->GetWorldRect().center(), kButtonFinger);
    Say("another skin colour");
    ++_skinsPicked;
    return true;
}

bool Autopilot::VisitWeapons(Game* game) {
    MenuWeapon* screen = game->menuHome ? game->menuHome->menuWeapon.get() : nullptr;
    const bool open = screen && screen->gameObject()->activeInHierarchy();
    switch (_weaponVisit) {
        case WeaponVisit::Open:
            // Without the home screen's weapons button there is nothing to visit.
            _weaponVisit = WeaponVisit::Claim;
            if (TapButton(game->menuHome.get(), "BOpenWeapons")) return true;
            _weaponVisit = WeaponVisit::Done;
            return false;
        case WeaponVisit::Claim:
            // A claim equips its weapon; one claim per tap, then the screen is closed.
            if (open && TapButton(screen, "BGet")) {
                ++_weaponClaims;
                Say("claim a weapon");
                return true;
            }
            _weaponVisit = WeaponVisit::Done;
            return open && TapButton(screen, "BClose");
        case WeaponVisit::Done:
            return false;
    }
    return false;
}

void Autopilot::AfterLevel(Game* game) {
    if (!goOn || Time::time() - _stateSince < HOME_WAIT) return;
    if (game->state() == Game::States::Lose) {
        AfterLoss(game);
        return;
    }
    if (!_pressed && TapButton(game->menuWin.get(), "BNext")) _pressed = true;
}

void Autopilot::AfterLoss(Game* game) {
    // A revive whose advert failed to display, or was closed without its reward, leaves the lose screen
    // as it was: the retry button is the way on.
    const float now = Time::unscaledTime();
    if (_pressed) {
        if (!_revivePending || now - std::max(_reviveTappedAt, _advertSeenAt) < REVIVE_REFUSED_AFTER) return;
        Say("no revive came of the advert");
        _pressed = _revivePending = false;
        _reviveRefused = true;
    }
    // A revive needs an advert; without one the retry button comes 2 s in.
    const MenuLose* lose = game->menuLose.get();
    const AdsManager* ads = KVBehaviour::KVMANAGER ? KVBehaviour::KVMANAGER->adsManager() : nullptr;
    const bool reviveOffered = lose && lose->ReplayCount() == 1 && lose->reviveContainer &&
                               lose->reviveContainer->activeInHierarchy();
    if (!_reviveRefused && reviveOffered && ads && ads->IsRewardedAdReady() &&
        TapButton(game->menuLose.get(), "BRevive")) {
        Say("revive");
        _pressed = _revivePending = true;
        _reviveTappedAt = now;
    } else if (TapButton(game->menuLose.get(), "BRetry")) {
        Say("retry");
        _pressed = true;
    }
}

bool Autopilot::WatchAdvert() {
    AdMediationSdk& sdk = AdMediationSdk::Get();
    const float now = Time::unscaledTime();
    if (!sdk.showing()) {
        _advertShownAt = _advertOverAt = -1.0f;
        _advertClosed = false;
        return false;
    }
    _advertSeenAt = now;
    if (_advertShownAt < 0.0f) _advertShownAt = now;
    if (_advertOverAt < 0.0f && sdk.secondsLeft() <= 0.0f) _advertOverAt = now;
    if (_advertClosed) return true;
    if (_advertOverAt >= 0.0f && now - _advertOverAt >= ADVERT_CLOSE_WAIT) {
        Say("close the advert");
        sdk.FinishAd(true);
        _advertClosed = true;
    } else if (now - _advertShownAt >= ADVERT_PATIENCE) {
        Say("give up on the advert");
        sdk.FinishAd(false);
        _advertClosed = true;
    }
    return true;
}

void Autopilot::RollMistake() {
    const int level = KVBehaviour::DATAMANAGER ? KVBehaviour::DATAMANAGER->GetLevel() : 0;
    if (level == _rolledLevel) return;  // a revive or a retry replays the same level
    _rolledLevel = level;
    const float roll = std::uniform_real_distribution<float>(0.0f, 1.0f)(_random);
    _mistakePending = mistakeChance > 0.0f && roll < mistakeChance;
}

void Autopilot::Say(const char* choice) const {
    if (!log) return;
    std::fprintf(log, "%8.2f s  autopilot: %s\n", Time::time(), choice);
    std::fflush(log);
}

void Autopilot::WhilePlaying(Character* character) {
    const float now = Time::time();
    if (_finger == Finger::Tapping) {
        Input::Touch().Up(kFinger);
        _finger = Finger::Up;
        return;
    }
    if (_tapAfterRelease) {
        _tapAfterRelease = false;
        StartTap(now);
        return;
    }

    const Transform* course = KVBehaviour::PLAYER->transform();
    const glm::vec3 forward = course->forward();
    const glm::vec3 feet = character->transform()->position();
    float speed = character->runSpeed;
    if (character->rb) {
        const glm::vec3 v = character->rb->velocity();
        speed = std::max(speed, std::sqrt(v.x * v.x + v.z * v.z));
    }

    const bool gap = GapAhead(feet, forward, speed);
    if (Riding()) {
        // On a horse: the finger stays up, so the horse runs straight ahead; a tap jumps a gap.
        if (_finger == Finger::Steering) Release();
        if (gap && now - _lastTapAt > kTapSpacing) StartTap(now);
        return;
    }
    if (gap && _mistakePending && Grounded(feet)) {
        // Too late: the jump comes once the edge is behind.
        _mistakePending = false;
        _noJumpUntil = now + 0.5f;
        Say("mistake: a late jump");
    }
    // Hidden by a dash: nothing to do until it is back.
    if (!character->gameObject()->activeInHierarchy()) return;
    // A mistake to come or under way is let happen: no ability saves it.
    const bool makingMistake = _mistakePending || now < _noJumpUntil + kMistakeSeconds;
    if (!makingMistake && now - _lastAbilityAt > kAbilitySpacing && now - _stateSince > 1.0f &&
        TapAbility(KVBehaviour::GAME.get(), Look(character, feet, forward, speed, gap), now))
        return;  // a dash or a leap takes the place of the jump
    if (now - _lastTapAt > kTapSpacing && now >= _noJumpUntil && Grounded(feet) &&
        (gap || ObstacleAhead(feet, forward, speed))) {
        if (_finger == Finger::Steering) {
            Release();
            _tapAfterRelease = true;
            return;
        }
        StartTap(now);
        return;
    }

    // Aim at the clear lane nearest the middle of the ground ahead.
    float middle = 0.0f, halfWidth = 0.0f;
    if (CourseMiddle(feet, forward, kMiddleLookAhead, middle, halfWidth)) {
        _middleX = middle;
        _halfWidth = halfWidth;
    }
    if (CourseMiddle(feet, forward, kGroundLookAhead, middle, halfWidth)) _groundHalfWidth = halfWidth;
    const float x = course->InverseTransformPoint(feet).x;
    const float target = ChooseLane(feet, forward);
    const float wantedYaw =
        std::clamp(glm::degrees(std::atan2(target - x, kAimDistance)), -kMaxAimYaw, kMaxAimYaw);
    const float yaw = SignedYaw(character->transform());
    const float change = wantedYaw - yaw;

    if (std::fabs(change) > kYawTolerance) {
        Steer(change, now);
    } else if (_finger == Finger::Steering && std::fabs(wantedYaw) < kYawTolerance &&
               now - _fingerDownAt >= kMinDragSeconds) {
        // On its lane: letting go turns the character straight ahead again.
        Release();
    }
}

float Autopilot::FreeDistance(const glm::vec3& feet, const glm::vec3& forward, float laneX,
                              float halfWidth) const {
    const Transform* course = KVBehaviour::PLAYER->transform();
    const glm::vec3 right = course->right();
    const float x = course->InverseTransformPoint(feet).x;
    float free = kLaneLookAhead;
    // Knee height, and below the feet for what a jump comes down onto.
    for (float height : {0.5f, -kLandingDrop}) {
        for (float side : {-halfWidth, 0.0f, halfWidth}) {
            const glm::vec3 origin = feet + right * (laneX - x + side) + Vector3::up * height;
            RaycastHit hit;
            if (Physics::Raycast(origin, forward, hit, kLaneLookAhead, Physics::DefaultRaycastLayers,
                                 QueryTriggerInteraction::Ignore) &&
                hit.collider->CompareTag("Obstacle"))
                free = std::min(free, hit.distance);
        }
    }
    return free;
}

float Autopilot::ChooseLane(const glm::vec3& feet, const glm::vec3& forward) const {
    // The lane that stays clear of obstacles the longest; among equals the one nearest the middle, or,
    // with a kamikaze near, the one furthest from it, on the ground under the character as well as ahead.
    float kamikazeX = 0.0f;
    const bool kamikaze = KamikazeNear(feet, forward, kamikazeX);
    const float reach = kamikaze
                            ? std::max(0.0f, std::min(_halfWidth, _groundHalfWidth) - kKamikazeEdgeMargin)
                            : std::max(0.0f, _halfWidth - kLaneHalfWidth);
    const auto worse = [&](float lane) {
        return kamikaze ? -std::fabs(lane - kamikazeX) : std::fabs(lane - _middleX);
    };
    float best = _middleX, bestFree = -1.0f;
    for (float offset = -reach; offset <= reach + 1e-3f; offset += kLaneStep) {
        const float lane = _middleX + offset;
        const float free = FreeDistance(feet, forward, lane, kLaneHalfWidth);
        const bool better = free > bestFree + 0.5f || (free > bestFree - 0.5f && worse(lane) < worse(best));
        if (better) {
            best = lane;
            bestFree = std::max(free, bestFree);
        }
    }
    return best;
}

void Autopilot::Steer(float yawChange, float now) {
    if (_finger == Finger::Up) {
        _fingerPos = Anchor();
        Input::Touch().Down(kFinger, _fingerPos);
        _finger = Finger::Steering;
        _fingerDownAt = now;
        ++_drags;
        return;
    }
    if (_finger != Finger::Steering) return;
    // The game turns the yaw by min(1, frame time x sensitivity) of the drag, the drag measured in pixels
    // of the pan's reference height and scaled to the player's reference width.
    const float w = static_cast<float>(Screen::width());
    const float h = static_cast<float>(Screen::height());
    const float f = std::min(1.0f, _frameTime * Player::SENSITIVITY_AB);
    float pixels = yawChange / (f * w / Player::REFERENCE_WIDTH) * (h / PanController::REFERENCE_HEIGHT);
    pixels = std::clamp(pixels, -kMaxDragPixelsPerFrame, kMaxDragPixelsPerFrame);
    const float x = std::clamp(_fingerPos.x + pixels, 1.0f, w - 1.0f);
    if (x == _fingerPos.x) {
        // At the edge of the screen: lift the finger and take hold again from the middle.
        Release();
        return;
    }
    _fingerPos.x = x;
    Input::Touch().Move(kFinger, _fingerPos);
}

void Autopilot::StartTap(float now) {
    // Down now, up at the next update: a one-frame touch that does not move.
    _fingerPos = Anchor();
    Input::Touch().Down(kFinger, _fingerPos);
    _finger = Finger::Tapping;
    _lastTapAt = now;
    ++_jumpTaps;
}

void Autopilot::Release() {
    Input::Touch().Up(kFinger);
    _finger = Finger::Up;
}

glm::vec2 Autopilot::Anchor() const {
    // The middle of the screen, away from the in-game buttons along the edges.
    return {static_cast<float>(Screen::width()) * 0.5f, static_cast<float>(Screen::height()) * 0.45f};
}

bool Autopilot::Riding() const {
    // The dismount button is up for as long as a horse is ridden.
    const Game* game = KVBehaviour::GAME.get();
    const MenuGame* menu = game ? game->menuGame.get() : nullptr;
    return menu && menu->bHorse && menu->bHorse->gameObject()->activeInHierarchy();
}

bool Autopilot::Grounded(const glm::vec3& feet) const {
    return Physics::Raycast(feet + Vector3::up * 0.5f, -Vector3::up, 1.2f, Physics::DefaultRaycastLayers,
                            QueryTriggerInteraction::Ignore);
}

bool Autopilot::CourseMiddle(const glm::vec3& feet, const glm::vec3& forward, float ahead, float& middleX,
                             float& halfWidth) const {
    RaycastHit hit;
    const glm::vec3 probe = feet + forward * ahead + Vector3::up * 2.0f;
    // An obstacle's top (seen from a jump) is no part of the course.
    if (!Physics::Raycast(probe, -Vector3::up, hit, 6.0f, Physics::DefaultRaycastLayers,
                          QueryTriggerInteraction::Ignore) ||
        hit.collider->CompareTag("Obstacle"))
        return false;
    const Transform* course = KVBehaviour::PLAYER->transform();
    const Bounds bounds = hit.collider->bounds();
    middleX = course->InverseTransformPoint(bounds.center).x;
    halfWidth = glm::dot(glm::abs(course->right()), bounds.extents);
    return true;
}

bool Autopilot::GapAhead(const glm::vec3& feet, const glm::vec3& forward, float speed) const {
    // Jump at the last moment before the edge, so the flight covers as much of the gap as it can.
    const float lead = 1.0f + speed * kReactionSeconds;
    const glm::vec3 probe = feet + forward * lead + Vector3::up * 1.0f;
    return !Physics::Raycast(probe, -Vector3::up, 4.0f, Physics::DefaultRaycastLayers,
                             QueryTriggerInteraction::Ignore);
}

bool Autopilot::ObstacleAhead(const glm::vec3& feet, const glm::vec3& forward, float speed) const {
    // Jumping is the last resort, for an obstacle straight ahead that steering did not avoid: a jump rises
    // fast enough to clear a wall met a third of a second after take-off.
    const Transform* course = KVBehaviour::PLAYER->transform();
    const float x = course->InverseTransformPoint(feet).x;
    return FreeDistance(feet, forward, x, kBodyHalfWidth) < speed * (0.33f + kReactionSeconds);
}
