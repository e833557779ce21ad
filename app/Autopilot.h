#pragma once

#include <cstdio>
#include <random>

#include <glm/glm.hpp>

#include "engine/core/Object.h"
#include "game/flow/Game.h"

class AnAbilitySO;
class Character;
namespace engine {
class Button;
}

/// The active, interactable button of that name on `screen` (an active screen), or nullptr.
engine::Button* FindScreenButton(engine::Component* screen, const char* name);

/// Plays the game like a person holding the phone, through the simulated touch screen only: at Home it
/// answers or closes the rating prompt when it is open, now and then browses to the next character or
/// picks another skin colour, then taps play; while Playing it drags sideways to steer toward the middle
/// of the course, taps to jump before gaps and obstacles, taps an ability button where that ability helps
/// (a dash or a leap over a gap, flaps or the glider when a jump falls short, a shield or an attack before
/// samurai, a speed boost on a clear stretch), and after a level it taps next (won), or on the lose screen
/// the revive when an advert is ready and retry otherwise, when asked to go on (a revive whose advert
/// does not come leaves it waiting for the retry button). An advert that stays on screen after its
/// countdown is closed, and one that never ends (or never displays) is closed without its reward once
/// its patience runs out. Every other home screen,
/// from the first, it opens the weapons screen, claims what is complete (which equips it) and closes it
/// again. With `mistakeChance` it sometimes jumps too late once in a level. It reads the world (positions,
/// ray casts ahead) only to decide.
///
/// Call `Update` once after every engine frame; the touches it queues reach the game from the next
/// frame's input step on. `frameTime` is the frame time the caller will use, to size the drags.
class Autopilot {
public:
    explicit Autopilot(float frameTime) : _frameTime(frameTime) {}

    void Update();

    /// Whether to leave the win or lose screen for the next level (false: stay there).
    bool goOn = true;
    /// Only the screens' buttons: during play it neither steers nor jumps, and the runner goes straight on.
    bool handsOff = false;
    /// The chance, per level, of one jump taken too late (0 never).
    float mistakeChance = 0.0f;
    /// Where the choices made on the home and lose screens are written (none: not written).
    std::FILE* log = nullptr;
    void Seed(unsigned seed) { _random.seed(seed); }

    /// Taps that were meant as jumps, and steering drags started, since the start.
    int jumpTaps() const { return _jumpTaps; }
    int drags() const { return _drags; }
    /// Taps on the in-game ability buttons.
    int abilityTaps() const { return _abilityTaps; }
    /// Taps on the weapons screen's get buttons.
    int weaponClaims() const { return _weaponClaims; }

    /// Seconds a person looks at the home screen before tapping play.
    static constexpr float HOME_WAIT = 1.0f;
    /// Seconds between two taps on the home screen.
    static constexpr float HOME_TAP_SPACING = 0.3f;
    /// Every this many Home visits the next character is chosen; every this many (offset by one) another
    /// skin colour.
    static constexpr int BROWSE_EVERY = 3;
    /// Real seconds an advert stays on screen after its countdown before it is closed.
    static constexpr float ADVERT_CLOSE_WAIT = 1.0f;
    /// Real seconds an advert may stay on screen at all before it is closed without its reward.
    static constexpr float ADVERT_PATIENCE = 60.0f;
    /// Real seconds without an advert on screen after a tap on revive, still on the lose screen, after
    /// which the revive counts as refused.
    static constexpr float REVIVE_REFUSED_AFTER = 1.0f;

    /// Rating prompts closed and answered, characters browsed and skin colours picked at Home.
    int ratePromptsClosed() const { return _ratePromptsClosed; }
    int ratePromptsAnswered() const { return _ratePromptsAnswered; }
    int charactersBrowsed() const { return _charactersBrowsed; }
    int skinsPicked() const { return _skinsPicked; }

private:
    enum class Finger { Up, Steering, Tapping };
    enum class WeaponVisit { Open, Claim, Done };

    void AtHome(Game* game);
    /// Now and then at Home: opens the weapons screen, claims every complete challenge, closes it; one
    /// tap per call, false when none was due.
    bool VisitWeapons(Game* game);
    /// One step at Home (a tap on the prompt, an arrow, a skin row or play); false when none was due.
    bool HomeStep(Game* game);
    bool AnswerRatePrompt(Game* game);
    bool PickOtherSkin(Game* game);
    void AfterLevel(Game* game);
    void AfterLoss(Game* game);
    /// Watches the advert on screen and closes it when a person would; true while one is on screen.
    bool WatchAdvert();
    /// At each new level, whether this one gets its mistake.
    void RollMistake();
    void Say(const char* choice) const;
    /// Taps the active button of that name on `screen`; false when there is none.
    bool TapButton(engine::Component* screen, const char* name);
    void WhilePlaying(Character* character);
    /// What the autopilot sees around the character when it thinks of its abilities.
    struct Situation {
        const Character* character = nullptr;
        glm::vec3 feet{0.0f};
        /// The course's forward direction, and the character's own.
        glm::vec3 forward{0.0f};
        glm::vec3 heading{0.0f};
        float speed = 0.0f;
        bool grounded = false;
        /// A gap just ahead that a jump would be taken for, or the character is in the air over one.
        bool overGap = false;
        /// In the air over a gap and coming down toward it.
        bool fallingIntoGap = false;
        bool clearStretch = false;
        /// Distance ahead along the course to the nearest living samurai in the way (a large number
        /// when there is none).
        float samuraiAhead = 1e9f;
        /// The same, leaving out kamikazes whose bomb is still armed: struck down beside the character,
        /// one's blast would reach it.
        float strikeTargetAhead = 1e9f;
    };
    Situation Look(Character* character, const glm::vec3& feet, const glm::vec3& forward, float speed,
                   bool gapAhead) const;
    /// Whether `ability` helps now.
    bool Wants(const AnAbilitySO& ability, const Situation& s) const;
    /// Taps the first ready ability button whose ability helps now (a second finger, so steering goes
    /// on); false when none does.
    bool TapAbility(Game* game, const Situation& s, float now);
    /// Whether ground that is not the pit floor lies below `point`, no higher than `maxTop`.
    bool LandsOn(const glm::vec3& point, float maxTop) const;
    /// `LandsOn`, with room after the landing to see what comes.
    bool SafeLanding(const glm::vec3& point, float maxTop, const Situation& s) const;
    /// Whether the course has a gap at `feetThere` (a point at the character's feet height).
    bool GapAt(const glm::vec3& feetThere) const;
    float SamuraiAhead(const glm::vec3& feet, const glm::vec3& forward, bool withArmedKamikazes) const;
    /// The sideways position, in the player's frame, of the nearest kamikaze with an armed bomb from a
    /// little behind the character to well ahead of it; false when there is none.
    bool KamikazeNear(const glm::vec3& feet, const glm::vec3& forward, float& kamikazeX) const;
    /// The sideways middle of the ground `ahead` units along the course, in the player's frame; false
    /// when there is none.
    bool CourseMiddle(const glm::vec3& feet, const glm::vec3& forward, float ahead, float& middleX,
                      float& halfWidth) const;
    /// How far along the course a strip `halfWidth` either side of the sideways position `laneX` is free
    /// of obstacles (capped at the look-ahead).
    float FreeDistance(const glm::vec3& feet, const glm::vec3& forward, float laneX, float halfWidth) const;
    float ChooseLane(const glm::vec3& feet, const glm::vec3& forward) const;
    bool GapAhead(const glm::vec3& feet, const glm::vec3& forward, float speed) const;
    bool ObstacleAhead(const glm::vec3& feet, const glm::vec3& forward, float speed) const;
    bool Grounded(const glm::vec3& feet) const;
    bool Riding() const;
    void Steer(float yawChange, float now);
    void StartTap(float now);
    void Release();
    glm::vec2 Anchor() const;

    float _frameTime;
    Game::States _seenState = Game::States::None;
    float _stateSince = 0.0f;
    bool _pressed = false;
    Finger _finger = Finger::Up;
    glm::vec2 _fingerPos{0.0f, 0.0f};
    float _fingerDownAt = 0.0f;
    float _lastTapAt = -10.0f;
    bool _tapAfterRelease = false;
    float _middleX = 0.0f;
    float _halfWidth = 0.0f;
    /// Half the width of the ground under the character.
    float _groundHalfWidth = 0.0f;
    float _lastAbilityAt = -100.0f;
    std::mt19937 _random{1};
    int _rolledLevel = 0;
    bool _mistakePending = false;
    float _noJumpUntil = -1.0f;
    int _abilityTaps = 0;
    int _jumpTaps = 0;
    int _drags = 0;
    int _homeVisits = 0;
    WeaponVisit _weaponVisit = WeaponVisit::Done;
    int _weaponClaims = 0;
    float _lastHomeTapAt = -10.0f;
    bool _browsed = false;
    bool _skinPicked = false;
    int _ratePromptsClosed = 0;
    int _ratePromptsAnswered = 0;
    int _charactersBrowsed = 0;
    int _skinsPicked = 0;
    /// Real times: when the advert on screen appeared (negative: none), when its countdown was first
    /// seen over (negative: not yet) and when an advert was last seen; whether its close was tapped.
    float _advertShownAt = -1.0f;
    float _advertOverAt = -1.0f;
    float _advertSeenAt = -100.0f;
    bool _advertClosed = false;
    /// When revive was last tapped (real time), whether that tap still waits for its advert, and whether
    /// a revive failed on this lose screen.
    float _reviveTappedAt = -100.0f;
    bool _revivePending = false;
    bool _reviveRefused = false;
};
