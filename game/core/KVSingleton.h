#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/StaticReset.h"
#include "game/core/KVBehaviour.h"

/// A KVBehaviour with one live instance per class `T` (the subclass itself). A second instance asks the
/// engine to destroy its own object when it wakes; it still exists until the end of that frame.
template <class T>
class KVSingleton : public KVBehaviour {
public:
    /// The live instance, or nullptr. A destroyed instance counts as none.
    static T* Instance() { return _instance.get(); }
    void ResetInstance() { _instance.Reset(); }

    void Awake() override {
        KVBehaviour::Awake();
        (void)&_reset;
        if (_instance) {
            engine::Object::Destroy(gameObject());
            return;
        }
        _instance = static_cast<T*>(this);
    }

private:
    static inline engine::Ref<T> _instance;
    static inline engine::StaticReset _reset{[] { _instance.Reset(); }};
};
