#include <cstdio>

#include "engine/core/Engine.h"
#include "services/KVBootstrapper.h"

int main() {
    engine::Engine engine;
    KVBootstrapper::ExecuteKVManager();
    engine.Frames(60, 0.02f);
    std::printf("ran %d frames\n", engine::Time::frameCount());
    return 0;
}
