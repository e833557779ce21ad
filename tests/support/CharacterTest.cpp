/*
 * Builds the world that character tests share, then offers flat ground to run on and a count of
 * the sounds started.
 */
#include "support/CharacterTest.h"

#include "engine/audio/AudioMixer.h"

using namespace engine;

namespace kvtest {

void CharacterTest::SetUp() {
    EngineTest::SetUp();
    world.WithHub().WithPlayer().WithData().WithMap(EmptyMapTemplate()).WithCam().Wake();
    game = world.game;
    player = world.player;
    cam = world.cam;
    Frame();
    // Drops the sounds of the start-up, so that `Played` counts only what the test causes.
    ClearSounds();
}

GameObject* CharacterTest::Ground(float zFrom, float zTo, float top, float width) {
    // The box is 2 high, so its centre lies 1 below `top`.
    return Box("Ground", glm::vec3(0.0f, top - 1.0f, (zFrom + zTo) / 2.0f),
               glm::vec3(width, 2.0f, zTo - zFrom));
}

int CharacterTest::Played(std::string_view name, bool prefix) const {
    int count = 0;
    for (const AudioPlayRecord& record : AudioMixer::Recorder()->played()) {
        if (prefix ? std::string_view(record.clip).starts_with(name) : record.clip == name) ++count;
    }
    return count;
}

void CharacterTest::ClearSounds() {
    AudioMixer::Recorder()->Clear();
}

}  // namespace kvtest
