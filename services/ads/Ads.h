#pragma once

#include <string>

#include "engine/core/GameObject.h"
#include "services/BaseManager.h"

/// The cross-promotion box. Inert: it only registers itself and keeps its button out of view.
class Ads : public BaseManager {
public:
    engine::Ref<engine::GameObject> button;

    void Fields(engine::FieldVisitor& f) override;
    void Awake() override;
    void Start() override {}
    void Update() override {}
    void Show() {}
    void Hide() {}
    void Play() {}
    void RequestAd() {}
};

/// The cross-promotion record; nothing reads or writes it.
struct AdJson {
    std::string game_key;
    std::string game_id;
    std::string video_id;
    std::string device_id;
    std::string link;
    std::string video;
    std::string name;
};

/// The cross-promotion request client; nothing uses it.
class UtilsAds : public BaseManager {
public:
    int ExecutionOrder() const override { return -15; }
};
