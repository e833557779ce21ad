/*
 * Checks that setting a bomb off repeatedly gives one effect and one camera shake. The fixture
 * hangs a bomb on a carrier and hands it a detached object as the effect template; the test then
 * looks for copies of that template directly under the current map. Time moves only through the
 * frame calls, so the shake checks depend on how many frames follow the first explosion.
 */
#include <vector>

#include <gtest/gtest.h>

#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/math/Math.h"
#include "game/camera/Cam.h"
#include "game/enemies/Bomb.h"
#include "game/maps/Map.h"
#include "support/CharacterTest.h"

using namespace engine;

namespace {

class BombTest : public kvtest::CharacterTest {
protected:
    /// A kamikaze standing at `position`: a body carrying the bomb.
    GameObject* MakeCarrier(const glm::vec3& position) {
        GameObject* go = GameObject::Create("Kamikaze");
        go->transform()->SetPosition(position);
        return go;
    }
    Bomb* MakeBomb(GameObject* carrier) {
        blast = GameObject::CreateDetached("Blast");
        // A rotation other than identity, so that the angle check in the test would notice a copy
        // that lost it.
        blast->transform()->SetRotation(Quaternion::Euler(0.0f, 90.0f, 0.0f));
        GameObject* go = GameObject::CreateDetached("Bomb");
        go->transform()->SetParent(carrier->transform(), false);
        go->transform()->SetLocalPosition(glm::vec3(0.0f, 1.2f, -0.7f));
        Bomb* bomb = go->AddComponent<Bomb>();
        bomb->_explosionFx = blast;
        return bomb;
    }
    std::vector<GameObject*> Blasts() const {
        std::vector<GameObject*> found;
        // Only direct children of the map count, and the "(Clone)" suffix keeps the template
        // itself out.
        for (Transform* child : game->map->transform()->children())
            if (child->gameObject()->name() == "Blast(Clone)") found.push_back(child->gameObject());
        return found;
    }
    GameObject* blast = nullptr;
};

TEST_F(BombTest, ExplodesOnceUnderTheMap) {
    Bomb* bomb = MakeBomb(MakeCarrier(glm::vec3(2.0f, 0.0f, 10.0f)));
    // Read before the explosion: carrier (2, 0, 10) plus local offset (0, 1.2, -0.7) gives (2,
    // 1.2, 9.3).
    const glm::vec3 at = bomb->transform()->position();
    Camera* camera = cam->kvCamera.get();

    bomb->Explode();
    bomb->Explode();  // the same frame, from the samurai's death
    EXPECT_FALSE(bomb->gameObject()->activeSelf());
    ASSERT_EQ(Blasts().size(), 1u);
    GameObject* effect = Blasts()[0];
    EXPECT_EQ(effect->transform()->position(), at);
    EXPECT_LT(Quaternion::Angle(effect->transform()->rotation(), blast->transform()->rotation()), 0.01f);

    Frame();
    EXPECT_NE(camera->shakeOffset(), glm::vec3(0.0f));
    Frames(4);
    bomb->Explode();  // 0.1 s later
    // Twelve frames of 0.02 s have now passed since the first explosion, 0.24 s, but only 0.14 s
    // since the last call. A shake restarted by that call would still be running here.
    Frames(7);
    EXPECT_EQ(camera->shakeOffset(), glm::vec3(0.0f)) << "one 0.2 s shake";
    EXPECT_EQ(Blasts().size(), 1u);
}

}  // namespace
