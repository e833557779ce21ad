#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/Autopilot.h"
#include "app/HeadlessRun.h"
#include "engine/assets/Resources.h"
#include "engine/core/Time.h"
#include "engine/storage/PlayerPrefs.h"
#include "game/abilities/AbilityHolder.h"
#include "game/character/Character.h"
#include "game/enemies/Samurai.h"
#include "game/flow/Game.h"
#include "game/maps/Map.h"
#include "game/maps/ResourcesManager.h"
#include "game/player/Player.h"
#include "game/progress/Achievement.h"
#include "game/progress/AchievementWatchReward.h"
#include "game/progress/DataManager.h"
#include "menus/screens/MenuHome.h"
#include "menus/screens/MenuWeapon.h"
#include "services/rating/KVRatePopup.h"
#include "support/GameSceneTest.h"

using namespace engine;

namespace {

// The characters of the catalogue, by their number there.
const char* const kCharacters[] = {"Ninja", "Kunoichi", "Ronin", "Monk"};

class AutopilotTest : public kvtest::GameSceneTest {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        SpawnSelected();
    }

    /// Plays the level; for the first use of `holder`'s ability, the distance ahead to the nearest
    /// living samurai (-1 when it was never used, a large number when none was ahead).
    float PlayAndWatch(Autopilot& pilot, AbilityHolder* (*holderOf)(Character*)) {
        float samuraiAhead = -1.0f;
        for (int i = 0;
             i < 60 * 60 && game->state() != Game::States::Win && game->state() != Game::States::Lose; ++i) {
            Frame(kFrame);
            pilot.Update();
            Character* character = KVBehaviour::PLAYER->character.get();
            AbilityHolder* holder = character ? holderOf(character) : nullptr;
            if (samuraiAhead < 0.0f && holder && holder->abilityState != AbilityHolder::AbilityState::Ready)
                samuraiAhead = NearestSamuraiAhead(character);
        }
        return samuraiAhead;
    }
    float NearestSamuraiAhead(const Character* c) const {
        float nearest = 1e9f;
        for (const Ref<Samurai>& s : game->map->samurais) {
            if (!s || !s->isAlive()) continue;
            const float along = s->transform()->position().z - c->transform()->position().z;
            if (along > 0.0f) nearest = std::min(nearest, along);
        }
        return nearest;
    }

    /// The game started again at the saved level `level`, whose map has samurai.
    void StartAtLevel(int level) {
        PlayerPrefs::SetInt("LEVEL1", level);
        RestartEngine();
        Boot();
        ASSERT_FALSE(game->map->samuraiParent->childCount() == 0) << "the map has samurai";
    }

    static constexpr float kFrame = 1.0f / 60.0f;
};

TEST_F(AutopilotTest, PlaysALevelFiringAbilitiesThroughTheButtons) {
    Autopilot pilot(kFrame);
    int used = 0;
    for (int i = 0; i < 60 * 60 && game->state() != Game::States::Win && game->state() != Game::States::Lose;
         ++i) {
        Frame(kFrame);
        pilot.Update();
        Character* character = KVBehaviour::PLAYER->character.get();
        if (used == 0 && character &&
            character->PrimaryAbility()->abilityState != AbilityHolder::AbilityState::Ready)
            used = 1;
    }
    EXPECT_EQ(game->state(), Game::States::Win);
    EXPECT_GT(pilot.jumpTaps(), 0);
    EXPECT_GT(pilot.abilityTaps(), 0);
    EXPECT_EQ(used, 1) << "a tap on the primary ability's button used it";
}

TEST_F(AutopilotTest, RaisesTheShieldAsASamuraiComesNear) {
    StartAtLevel(3);
    Player* player = KVBehaviour::PLAYER.get();
    player->CurrentCharacterPrefab = Resources::Load<Character>("Characters/Kunoichi");
    SpawnSelected();
    Autopilot pilot(kFrame);
    const float ahead = PlayAndWatch(pilot, [](Character* c) { return c->SecondaryAbility(); });
    EXPECT_EQ(game->state(), Game::States::Win);
    EXPECT_GT(ahead, 0.0f) << "the shield was used";
    EXPECT_LT(ahead, 25.0f) << "with a samurai just ahead";
}

TEST_F(AutopilotTest, StrikesWithItsWeaponBeforeASamurai) {
    StartAtLevel(3);
    SpawnSelected();
    KVBehaviour::PLAYER->EquipWeapon(WeaponName::Katana);
    game->SetState(Game::States::Playing);  // past the home screen, which would equip a weapon of its own
    Autopilot pilot(kFrame);
    const float ahead = PlayAndWatch(pilot, [](Character* c) { return c->WeaponAbility.get(); });
    EXPECT_EQ(game->state(), Game::States::Win);
    EXPECT_GT(ahead, 10.0f) << "the strike lands 15 units ahead";
    EXPECT_LT(ahead, 35.0f);
}

// Each character's abilities are used where they help, and never cost a level: one case per character of
// the catalogue, by its number.
class AutopilotCharacterTest : public AutopilotTest, public ::testing::WithParamInterface<int> {};

TEST_P(AutopilotCharacterTest, WinsEverySampleMap) {
    // Chosen on the home screen in an earlier run.
    PlayerPrefs::DeleteAll();
    KVBehaviour::DATAMANAGER->SetNumCharacter(GetParam());
    RestartEngine();
    Boot();
    ASSERT_TRUE(KVBehaviour::PLAYER->character);
    EXPECT_EQ(KVBehaviour::PLAYER->character->nickname, kCharacters[GetParam()]);
    HeadlessOptions options;
    options.levels = static_cast<int>(KVBehaviour::RESOURCESMANAGER->mapOrder.size());
    std::FILE* out = std::tmpfile();
    const std::vector<LevelResult> results = PlayLevels(engine(), options, out);
    std::string text(static_cast<size_t>(std::ftell(out)), '\0');
    std::rewind(out);
    text.resize(std::fread(text.data(), 1, text.size(), out));
    std::fclose(out);
    ASSERT_EQ(static_cast<int>(results.size()), options.levels) << text;
    for (const LevelResult& r : results) {
        EXPECT_EQ(r.result, Game::States::Win) << "level " << r.level;
        EXPECT_EQ(r.deaths, 0) << "level " << r.level;
    }
}

INSTANTIATE_TEST_SUITE_P(Catalogue, AutopilotCharacterTest,
                         ::testing::Range(0, static_cast<int>(std::size(kCharacters))),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(kCharacters[info.param]);
                         });

// The cases above are the whole catalogue.
TEST_F(AutopilotTest, TheCharacterCasesCoverTheCatalogue) {
    std::set<std::string> nicknames;
    for (const Character* c : Resources::LoadAll<Character>("Characters")) nicknames.insert(c->nickname);
    EXPECT_EQ(nicknames, std::set<std::string>(std::begin(kCharacters), std::end(kCharacters)));
}

// The first home screen: the weapons screen is opened, every complete challenge claimed (the characters
// challenge, complete from the start, and the rewarded-advert one) and the screen closed before play.
TEST_F(AutopilotTest, VisitsTheWeaponsScreenClaimsWhatIsCompleteAndPlays) {
    MenuWeapon* screen = game->menuHome->menuWeapon.get();
    ASSERT_TRUE(screen);
    // The rewarded-advert challenge made complete, as adverts watched from its row would.
    AchievementWatchReward* reward = nullptr;
    for (Achievement* a : screen->GetComponentsInChildren<Achievement>(true))
        if (!reward) reward = dynamic_cast<AchievementWatchReward*>(a);
    ASSERT_TRUE(reward);
    for (int i = 0; i < reward->maxScore; ++i) reward->AddPoint();
    Autopilot pilot(kFrame);
    for (int i = 0; i < 60 * 10 && game->state() == Game::States::Home; ++i) {
        Frame(kFrame);
        pilot.Update();
    }
    EXPECT_EQ(game->state(), Game::States::Playing);
    EXPECT_EQ(pilot.weaponClaims(), 2);
    EXPECT_EQ(screen->GetWeaponToUnlockCount(), 0);
    EXPECT_TRUE(reward->IsUnlock());
    EXPECT_EQ(KVBehaviour::PLAYER->CurrentWeaponName, reward->weaponName);
    EXPECT_FALSE(screen->gameObject()->activeSelf());
}

// From level 6 the rating prompt opens at every Home: put off the first time, five stars the next, then
// never again; every third Home the next character, the Home after that another colour.
TEST_F(AutopilotTest, AtHomeItAnswersThePromptAndBrowsesBeforeTappingPlay) {
    while (KVBehaviour::DATAMANAGER->GetLevel() < 6) KVBehaviour::DATAMANAGER->NextLevel();
    game->SetState(Game::States::Playing);
    Autopilot pilot(kFrame);
    struct Visit {
        bool prompt;
        int closed, answered, browsed, skins;
        const char* character;
    };
    const Visit visits[] = {{true, 1, 0, 0, 0, "Ninja"},
                            {true, 1, 1, 0, 0, "Ninja"},
                            {false, 1, 1, 1, 0, "Kunoichi"},
                            {false, 1, 1, 1, 1, "Kunoichi"}};
    for (const Visit& v : visits) {
        SCOPED_TRACE(v.character);
        game->SetState(Game::States::Home);
        EXPECT_EQ(game->menuHome->ratePopup->gameObject()->activeSelf(), v.prompt);
        for (int i = 0; i < 60 * 10 && game->state() == Game::States::Home; ++i) {
            Frame(kFrame);
            pilot.Update();
        }
        ASSERT_EQ(game->state(), Game::States::Playing) << "it tapped play";
        EXPECT_EQ(pilot.ratePromptsClosed(), v.closed);
        EXPECT_EQ(pilot.ratePromptsAnswered(), v.answered);
        EXPECT_EQ(pilot.charactersBrowsed(), v.browsed);
        EXPECT_EQ(pilot.skinsPicked(), v.skins);
        EXPECT_EQ(KVBehaviour::PLAYER->character->nickname, v.character);
    }
    EXPECT_TRUE(KVRatePopup::GetRatePopupDone());
    EXPECT_EQ(KVBehaviour::DATAMANAGER->GetNumCharacterSkinSelected("Kunoichi"), 1);
}

}  // namespace
