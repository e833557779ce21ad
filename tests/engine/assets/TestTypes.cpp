/*
 * Registers four test classes with the engine under text names during static initialisation, and
 * holds the log that the three behaviours append to from Awake. The callback given to StaticReset
 * empties that log, so old entries do not mix with new ones.
 */
#include "TestTypes.h"

#include "engine/core/StaticReset.h"
#include "engine/core/TypeRegistry.h"

namespace attest {

namespace {
const engine::TypeRegistration<AtConfig, engine::DataAsset> kConfig{"AtConfig"};
const engine::TypeRegistration<AtBody, engine::Behaviour> kBody{"AtBody"};
const engine::TypeRegistration<AtEarly, engine::Behaviour> kEarly{"AtEarly"};
const engine::TypeRegistration<AtMover, engine::Behaviour> kMover{"AtMover"};
engine::StaticReset g_reset([] { WakeLog().clear(); });
}  // namespace

std::vector<std::string>& WakeLog() {
    // Built on the first call, so code that runs during static initialisation can use it too.
    static std::vector<std::string> log;
    return log;
}

// Run-time members such as hits and awakeCount are not passed on, so a visitor never sees them.
void AtMover::Fields(engine::FieldVisitor& f) {
    f("speed", speed);
    f("lives", lives);
    f("flying", flying);
    f("title", title);
    f("mode", mode);
    f("offset", offset);
    f("color", color);
    f("turn", turn);
    f("curve", curve);
    f("steps", steps);
    f("parts", parts);
    f("targetObject", targetObject);
    f("targetTransform", targetTransform);
    f("body", body);
    f("bodies", bodies);
    f("config", config);
    f("prefab", prefab);
    f("targets", targets);
}

}  // namespace attest
