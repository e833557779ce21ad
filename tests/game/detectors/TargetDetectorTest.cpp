/*
 * Checks which object two kinds of target detector report, one searching a radius and one sweeping
 * a sphere forward. A test places colliders on chosen layers, runs one physics step so that the
 * detector searches, and compares `currentTarget` with the expected transform. The radius detector
 * gathers candidates around its own position but ranks them by distance from a separate eye, and
 * several tests set these two points apart to tell the stages from each other. Destroyed objects
 * stay until the frame ends, so looped cases take one more step before building the next setup.
 */
#include <string>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "game/detectors/RadiusTargetDetector.h"
#include "game/detectors/SphereCastTargetDetector.h"
#include "support/EngineTest.h"
#include "support/TestWorld.h"

using namespace engine;
using kvtest::BodyKind;
using kvtest::MakeBox;
using kvtest::MakeSphere;

namespace {

// Layer numbers, not masks: a detector's mask needs them shifted, so layer 8 becomes 1 << 8 = 256.
constexpr int kPlayer = 8;
constexpr int kProp = 13;

class TargetDetectorTest : public kvtest::EngineTest {
protected:
    /// A radius detector at the origin looking for the "Player" layer, its eye at `eye`.
    RadiusTargetDetector* Radius(const glm::vec3& eye, float radius = 50.0f, bool seeThroughWalls = true) {
        GameObject* go = GameObject::Create("Detector");
        // The eye is an object of its own, not a child of the detector, so distances can be
        // measured from a point other than the centre of the search.
        GameObject* eyeObject = GameObject::Create("Eye");
        eyeObject->transform()->SetPosition(eye);
        auto* detector = go->AddComponent<RadiusTargetDetector>();
        detector->targetedLayers = 1 << kPlayer;
        detector->aggroRadius = radius;
        detector->seeThroughWalls = seeThroughWalls;
        detector->rayCastOrigin = eyeObject->transform();
        return detector;
    }
    static GameObject* Target(const std::string& name, const glm::vec3& position, int layer = kPlayer) {
        GameObject* go = MakeSphere(name, position, 0.5f);
        go->SetLayer(layer);
        return go;
    }
    /// One physics step: the detectors search.
    void Step() { Frame(0.02f); }
};

TEST_F(TargetDetectorTest, OnlyTheFirstTenOverlapsAreConsidered) {
    // The overlap returns the ten nearest the detector; the eye sits beyond the eleventh, which would be
    // the nearest to it.
    RadiusTargetDetector* detector = Radius({0.0f, 0.0f, 30.0f});
    GameObject* tenth = nullptr;
    // The targets stand at z = 2, 4 and so on up to 22. Seen from the eye at z = 30, the tenth at
    // 20 is 10 away and the eleventh at 22 only 8, so expecting the tenth shows that the list is
    // cut to ten before the eye is considered.
    for (int i = 1; i <= 11; ++i) {
        GameObject* t = Target("T" + std::to_string(i), {0.0f, 0.0f, 2.0f * static_cast<float>(i)});
        if (i == 10) tenth = t;
    }
    Step();
    EXPECT_EQ(detector->currentTarget.get(), tenth->transform());
}

TEST_F(TargetDetectorTest, ExcludeSelfWithOnlyItsOwnColliderFindsNothing) {
    for (bool seeThroughWalls : {true, false}) {
        SCOPED_TRACE(seeThroughWalls ? "sees through walls" : "walls checked");
        RadiusTargetDetector* detector = Radius({0.0f, 1.0f, 0.0f}, 5.0f, seeThroughWalls);
        detector->gameObject()->SetLayer(kPlayer);
        // Puts the detector's own collider on the layer it searches, as the only candidate there
        // is.
        detector->gameObject()->AddComponent<SphereCollider>()->SetRadius(0.5f);
        detector->excludeSelf = true;
        Step();
        EXPECT_FALSE(detector->currentTarget);
        // The counter-check: with the same setup and the exclusion off, the detector finds itself,
        // so the empty result above was due to the flag.
        detector->excludeSelf = false;
        Step();
        EXPECT_EQ(detector->currentTarget.get(), detector->transform()) << "found once not excluded";
        GameObject::Destroy(detector->gameObject());
        Step();
    }
}

TEST_F(TargetDetectorTest, EqualDistancesKeepTheQueryOrder) {
    // Both candidates are 6 from the eye at (0, 0, 10); the overlap returns the one nearer the detector
    // first.
    struct Case {
        const char* name;
        glm::vec3 first, second;
    };
    // In the first row the candidates are 4 and about 11.7 from the detector, in the second about
    // 11.7 and 16. Swapping which position comes first shows that the tie is settled by query
    // order and not by direction.
    const Case cases[] = {
        {"nearer the detector on the axis", {0.0f, 0.0f, 4.0f}, {6.0f, 0.0f, 10.0f}},
        {"nearer the detector to the side", {6.0f, 0.0f, 10.0f}, {0.0f, 0.0f, 16.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RadiusTargetDetector* detector = Radius({0.0f, 0.0f, 10.0f});
        // Created before the other one, so creation order cannot explain the expected result.
        GameObject* second = Target("Second", c.second);
        GameObject* first = Target("First", c.first);
        Step();
        EXPECT_EQ(detector->currentTarget.get(), first->transform());
        for (GameObject* go : {detector->gameObject(), first, second}) GameObject::Destroy(go);
        Step();
    }
}

TEST_F(TargetDetectorTest, WallCheckTriesOnlyTheNearestAndOnlyDefaultBlocksIt) {
    struct Case {
        const char* name;
        int wallLayer;
        bool nearestFound;
    };
    const Case cases[] = {
        {"a Default wall hides the nearest: nothing, though the other is in view", 0, false},
        {"a wall on another layer blocks nothing", kProp, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RadiusTargetDetector* detector = Radius({0.0f, 0.0f, 0.0f}, 20.0f, /*seeThroughWalls=*/false);
        GameObject* nearest = Target("Nearest", {0.0f, 0.0f, 5.0f});
        // About 8.9 away, within the radius of 20 and clear of the wall. It would be a valid
        // target, but a blocked nearest candidate ends the search without a second try.
        GameObject* inView = Target("InView", {-8.0f, 0.0f, 4.0f});
        // Stands across the line from the eye to the nearest target at z = 5.
        GameObject* wall = MakeBox("Wall", {0.0f, 0.0f, 3.0f}, {2.0f, 2.0f, 0.2f});
        wall->SetLayer(c.wallLayer);
        Step();
        EXPECT_EQ(detector->currentTarget.get(), c.nearestFound ? nearest->transform() : nullptr);
        for (GameObject* go : {detector->gameObject(), nearest, inView, wall}) GameObject::Destroy(go);
        Step();
    }
}

TEST_F(TargetDetectorTest, NothingInRangeGivesNothingAndDisablingFreezesTheLastResult) {
    RadiusTargetDetector* detector = Radius({0.0f, 0.0f, 0.0f}, 5.0f);
    GameObject* target = Target("T", {0.0f, 0.0f, 3.0f});
    Step();
    ASSERT_EQ(detector->currentTarget.get(), target->transform());
    // Moved out of range before the step with the detector off: a search still running would have
    // cleared the result.
    target->transform()->SetPosition({0.0f, 0.0f, 30.0f});
    detector->SetEnabled(false);
    Step();
    EXPECT_EQ(detector->currentTarget.get(), target->transform()) << "frozen";
    // The next search drops the stale target, so the old result lasts only while the detector is
    // disabled.
    detector->SetEnabled(true);
    Step();
    EXPECT_FALSE(detector->currentTarget);
}

class SphereCastDetectorTest : public TargetDetectorTest {
protected:
    SphereCastTargetDetector* Cast(float range) {
        GameObject* go = GameObject::Create("Detector");
        auto* detector = go->AddComponent<SphereCastTargetDetector>();
        detector->targetedLayers = 1 << kPlayer;
        // The detector is its own origin and keeps its default rotation, so the sweep runs along
        // positive z, where the tests put their targets.
        detector->rayCastOrigin = go->transform();
        detector->sphereCastRadius = 0.5f;
        detector->sphereCastRange = range;
        return detector;
    }
};

TEST_F(SphereCastDetectorTest, UntargetedLayersNeitherBlockNorCountAndTheNearerTargetWins) {
    SphereCastTargetDetector* detector = Cast(20.0f);
    // This box and the next stand in front of both targets, so the sweep must ignore untargeted
    // layers altogether instead of stopping at the first thing it meets.
    MakeBox("Prop", {0.0f, 0.0f, 3.0f}, {3.0f, 3.0f, 0.5f})->SetLayer(kProp);
    MakeBox("Roof", {0.0f, 0.0f, 4.0f}, {3.0f, 3.0f, 0.5f});  // "Default", not targeted either
    GameObject* farther = Target("Farther", {0.0f, 0.0f, 10.0f});
    // Its centre is 0.3 off the axis, within the cast radius of 0.5, so the sweep still meets it
    // before the farther target.
    GameObject* nearer = Target("Nearer", {0.3f, 0.0f, 6.0f});
    Step();
    EXPECT_EQ(detector->currentTarget.get(), nearer->transform());
    GameObject::Destroy(nearer);
    Step();  // gone at the end of this frame
    Step();
    EXPECT_EQ(detector->currentTarget.get(), farther->transform());
}

TEST_F(SphereCastDetectorTest, ReportsTheBodyOfTheHitColliderAndNothingBeyondItsRange) {
    SphereCastTargetDetector* detector = Cast(8.0f);
    GameObject* rider = GameObject::Create("Rider");
    rider->transform()->SetPosition({0.0f, 0.0f, 6.0f});
    // Kinematic, so gravity does not pull the rider away from where the test puts it.
    rider->AddComponent<Rigidbody>()->SetIsKinematic(true);
    GameObject* part = Target("Part", {0.0f, 0.0f, 6.0f});
    // Keeps its world position, so the collider stays at z = 6. The collider belongs to the part
    // but the body to the rider, and the rider is what must be reported.
    part->transform()->SetParent(rider->transform(), true);
    Step();
    EXPECT_EQ(detector->currentTarget.get(), rider->transform());
    // The part moves along with its parent, to z = 12, past the range of 8.
    rider->transform()->SetPosition({0.0f, 0.0f, 12.0f});
    Step();
    EXPECT_FALSE(detector->currentTarget);
}

}  // namespace
