#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include "app/window/GameWindow.h"
#include "app/window/SceneRenderer.h"
#include "app/window/WindowRun.h"
#include "engine/camera/Camera.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/fx/Material.h"
#include "engine/fx/Mesh.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/fx/Renderer.h"
#include "engine/input/Input.h"
#include "engine/net/Http.h"
#include "engine/sdk/AdMediation.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Sprite.h"
#include "game/character/Character.h"
#include "game/core/KVBehaviour.h"
#include "game/flow/Game.h"
#include "game/maps/Map.h"
#include "game/player/Player.h"
#include "menus/screens/AMenu.h"
#include "menus/screens/MenuGame.h"
#include "menus/screens/MenuHome.h"
#include "services/KVBootstrapper.h"
#include "services/analytics/RequestManager.h"
#include "support/EngineTest.h"
#include "support/LocalServer.h"
#include "support/XvfbDisplay.h"

using namespace engine;

// The system's graphics stack (X, D-Bus, Mesa and its compiler) keeps allocations for the life of the
// process; they are not this program's leaks.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\nleak:libX11.so\nleak:libxcb.so\nleak:libGLX_mesa.so\nleak:libGL.so\n"
           "leak:swrast_dri.so\nleak:libLLVM\nleak:libSDL2\nleak:libgallium\nleak:libglapi.so\n";
}

namespace {

constexpr int kWidth = 270;
constexpr int kHeight = 582;
constexpr float kFrame = 1.0f / 60.0f;

bool Near(const Color& a, const Color& b, float tolerance = 0.06f) {
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance;
}

std::string Describe(const Color& c) {
    return "(" + std::to_string(c.x) + ", " + std::to_string(c.y) + ", " + std::to_string(c.z) + ")";
}

// Sibling indexes from the scene root: later in this order is drawn on top (ancestors come first).
std::vector<int> DrawPath(const GameObject* go) {
    std::vector<int> path;
    for (Transform* t = go->transform(); t; t = t->parent()) path.push_back(t->GetSiblingIndex());
    std::reverse(path.begin(), path.end());
    return path;
}

bool DrawnAbove(const Graphic* a, const Graphic* b) {
    const int sa = a->canvas()->rootCanvas()->sortingOrder, sb = b->canvas()->rootCanvas()->sortingOrder;
    if (sa != sb) return sa > sb;
    return DrawPath(a->gameObject()) > DrawPath(b->gameObject());
}

std::vector<Graphic*> DrawnGraphics() {
    std::vector<Graphic*> out;
    for (Graphic* g : Engine::Current().Module<UIModule>().graphics())
        if (g->isActiveAndEnabled() && g->canvas() && g->rectTransform()) out.push_back(g);
    return out;
}

bool CoveredByUi(glm::vec2 point) {
    for (Graphic* g : DrawnGraphics())
        if (g->rectTransform()->GetWorldRect().Contains(point)) return true;
    return false;
}

// The window played as a person plays it, under a virtual display with the software renderer.
class GameWindowTest : public kvtest::EngineTest {
protected:
    void SetUp() override {
        std::string why;
        if (!kvtest::XvfbDisplay::Start(&why)) GTEST_SKIP() << "window tests skipped: " << why;
        // Held for the whole process, so that OpenGL stays loaded between the tests' windows. Once
        // connected, the display is hidden again: the game started by other tests must run headless.
        static const bool video = [] {
            setenv("DISPLAY", kvtest::XvfbDisplay::Name().c_str(), 1);
            const bool ok = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
            unsetenv("DISPLAY");
            return ok;
        }();
        ASSERT_TRUE(video) << SDL_GetError();
        EngineTest::SetUp();
        KVBootstrapper::ExecuteKVManager();
        SceneManager::LoadScene("Game");
        ASSERT_TRUE(KVBehaviour::GAME);
        window = std::make_unique<GameWindow>(engine());
        WindowSettings settings;
        settings.width = kWidth;
        settings.height = kHeight;
        settings.vsync = false;
        settings.audio = false;
        ASSERT_TRUE(window->Open(settings, &why)) << why;
        ASSERT_EQ(Screen::width(), window->width());
    }
    void TearDown() override {
        session.reset();
        window.reset();
        EngineTest::TearDown();
    }
    void StartSession(bool autopilot = false) { session = std::make_unique<WindowSession>(engine(), *window, autopilot, nullptr); }

    // As the window's loop runs it: the previous frame goes to the screen, the next one is drawn.
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            window->Present();
            session->Step(kFrame);
        }
    }
    /// Steps until the game is in `state`, at most `maxFrames` frames; true when it got there.
    bool StepUntil(Game::States state, int maxFrames) {
        for (int i = 0; i < maxFrames && KVBehaviour::GAME->state() != state; ++i) Step();
        return KVBehaviour::GAME->state() == state;
    }

    // Mouse events as SDL delivers them, in window pixels (origin top-left).
    void PushMouse(Uint32 type, glm::vec2 at) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.windowID = SDL_GetWindowID(window->sdlWindow());
            e.motion.x = static_cast<int>(at.x);
            e.motion.y = static_cast<int>(at.y);
            e.motion.state = SDL_BUTTON_LMASK;
        } else {
            e.button.windowID = SDL_GetWindowID(window->sdlWindow());
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = static_cast<int>(at.x);
            e.button.y = static_cast<int>(at.y);
            e.button.clicks = 1;
        }
        SDL_PushEvent(&e);
    }
    glm::vec2 ToWindow(glm::vec2 screen) const {
        return {screen.x * kWidth / static_cast<float>(Screen::width()),
                kHeight - screen.y * kHeight / static_cast<float>(Screen::height())};
    }
    void Click(glm::vec2 windowPoint) {
        PushMouse(SDL_MOUSEBUTTONDOWN, windowPoint);
        Step();
        PushMouse(SDL_MOUSEBUTTONUP, windowPoint);
        Step();
    }
    /// Clicks the home screen's play button, or the middle of the screen where it has none yet.
    void ClickPlay() {
        Button* play = FindScreenButton(KVBehaviour::GAME->menuHome.get(), "BPlay");
        Click(play ? ToWindow(RectTransform::Of(play->gameObject())->GetWorldRect().center())
                   : glm::vec2(kWidth * 0.5f, kHeight * 0.5f));
    }
    PixelImage Shot() {
        const PixelImage image = window->ReadPixels();
        EXPECT_EQ(image.width, kWidth);
        EXPECT_EQ(image.height, kHeight);
        return image;
    }

    // The tops of the current map's roofs, where no screen covers them, show the roof's material
    // colour under the light.
    void ExpectRoofColours(const PixelImage& image) {
        const Camera* camera = Camera::main();
        ASSERT_TRUE(camera);
        const Map* map = nullptr;
        for (const auto& go : engine().gameObjects())
            if (go && go->activeInHierarchy())
                if (const Map* m = go->GetComponent<Map>()) map = m;
        ASSERT_TRUE(map && map->tRoofs) << "no map in the scene";
        int seen = 0, matched = 0, covered = 0;
        std::string misses;
        for (const Transform* roof : map->tRoofs->children()) {
            const auto* renderer = roof->gameObject()->GetComponent<MeshRenderer>();
            if (!renderer || !renderer->mesh() || !roof->gameObject()->activeInHierarchy()) continue;
            const Mesh* mesh = renderer->mesh();
            const Material* material = renderer->sharedMaterial();
            const Color expected = SceneRenderer::Shade(material ? material->color() : Colors::white, roof->up());
            const glm::vec3 lo = mesh->boundsMin(), hi = mesh->boundsMax();
            for (float u : {0.2f, 0.5f, 0.8f}) {
                for (float v : {0.05f, 0.15f, 0.3f, 0.5f, 0.7f, 0.9f}) {
                    const glm::vec3 local(lo.x + (hi.x - lo.x) * u, hi.y, lo.z + (hi.z - lo.z) * v);
                    const glm::vec3 world = glm::vec3(roof->localToWorldMatrix() * glm::vec4(local, 1.0f));
                    const glm::vec3 p = camera->WorldToScreenPoint(world, kWidth, kHeight);
                    if (p.z <= camera->nearClipPlane || p.x < 4 || p.y < 4 || p.x > kWidth - 4 || p.y > kHeight - 4)
                        continue;
                    if (CoveredByUi({p.x, p.y})) {
                        ++covered;
                        continue;
                    }
                    ++seen;
                    const Color got = image.At(static_cast<int>(p.x), static_cast<int>(p.y));
                    if (Near(got, expected)) ++matched;
                    else misses += Describe(got) + " ";
                }
            }
        }
        // A screen may cover the level; then its own colours are what the picture must show.
        if (seen < 4) {
            EXPECT_GT(covered, seen) << "too few roof points on screen";
            return;
        }
        // The character and the map's props stand on some of them.
        EXPECT_GE(matched * 10, seen * 6) << matched << " of " << seen << " roof points; others: " << misses;
    }

    // The sky above the course shows the camera's background colour.
    void ExpectSky(const PixelImage& image) {
        const Color sky = Camera::main()->backgroundColor;
        const glm::vec2 top(kWidth * 0.1f, kHeight - 3.0f);
        if (CoveredByUi(top)) return;
        EXPECT_TRUE(Near(image.At(static_cast<int>(top.x), static_cast<int>(top.y)), sky))
            << Describe(image.At(static_cast<int>(top.x), static_cast<int>(top.y)));
    }

    // Every plain image of the screens shows its colour where nothing else is drawn over it (a label's
    // glyphs cover little of a button, so most of the button's points show its colour). Returns how many
    // images were checked.
    int ExpectScreenColours(const PixelImage& image) {
        const std::vector<Graphic*> drawn = DrawnGraphics();
        int checked = 0;
        for (Graphic* g : drawn) {
            const auto* img = dynamic_cast<Image*>(g);
            if (!img || img->sprite || img->type != ImageType::Simple || img->color.w < 0.9f) continue;
            if (img->GetComponentInParent<CanvasGroup>()) continue;
            const Rect r = img->rectTransform()->GetWorldRect();
            if (r.width < 6 || r.height < 6) continue;
            // Under a translucent image the picture below shows through a little.
            const float tolerance = 0.06f + (1.0f - img->color.w);
            int points = 0, matched = 0;
            for (float u : {0.2f, 0.5f, 0.8f}) {
                for (float v : {0.2f, 0.5f, 0.8f}) {
                    const glm::vec2 p(r.x + r.width * u, r.y + r.height * v);
                    if (p.x < 0 || p.y < 0 || p.x >= kWidth || p.y >= kHeight) continue;
                    const bool covered = std::any_of(drawn.begin(), drawn.end(), [&](Graphic* other) {
                        return other != g && !dynamic_cast<Text*>(other) && DrawnAbove(other, g) &&
                               other->rectTransform()->GetWorldRect().Contains(p);
                    });
                    if (covered) continue;
                    ++points;
                    matched += Near(image.At(static_cast<int>(p.x), static_cast<int>(p.y)), img->color, tolerance);
                }
            }
            if (points < 3) continue;
            ++checked;
            EXPECT_GE(matched * 2, points) << img->gameObject()->name() << ": " << matched << " of " << points
                                           << " points show " << Describe(img->color);
        }
        return checked;
    }

    /// Returns how many of the screens' images were checked.
    int ExpectScreen(const PixelImage& image) {
        EXPECT_FALSE(image.Uniform()) << "blank picture";
        ExpectSky(image);
        ExpectRoofColours(image);
        return ExpectScreenColours(image);
    }

    std::unique_ptr<GameWindow> window;
    std::unique_ptr<WindowSession> session;
};

TEST_F(GameWindowTest, TheHomeScreenShowsTheLevelAndItsScreen) {
    StartSession();
    ASSERT_TRUE(StepUntil(Game::States::Home, 5));
    Step(30);
    ExpectScreen(Shot());
}

TEST_F(GameWindowTest, AClickStartsTheLevelAndTheRunningLevelIsDrawn) {
    StartSession();
    ASSERT_TRUE(StepUntil(Game::States::Home, 5));
    Step(120);
    EXPECT_EQ(KVBehaviour::GAME->state(), Game::States::Home) << "started without a click";
    ClickPlay();
    ASSERT_TRUE(StepUntil(Game::States::Playing, 30));
    Step(60);
    ASSERT_TRUE(KVBehaviour::PLAYER->character);
    EXPECT_TRUE(KVBehaviour::PLAYER->character->isAlive());
    const int checked = ExpectScreen(Shot());
    // The in-game display, once it has pictures, is among what was checked.
    const auto* hud = KVBehaviour::GAME->menuGame.get();
    if (hud && hud->gameObject()->activeInHierarchy() && hud->gameObject()->GetComponentInChildren<Image>()) {
        EXPECT_GT(checked, 0);
    }
}

TEST_F(GameWindowTest, TheWinScreenAfterTheAutopilotWon) {
    StartSession(true);
    session->autopilot()->goOn = false;
    ASSERT_TRUE(StepUntil(Game::States::Win, 60 * 180)) << "no win; state " << ToString(KVBehaviour::GAME->state());
    Step(30);
    ExpectScreen(Shot());
}

// Dragging the mouse sideways while the level runs turns the character that way, as a finger does.
TEST_F(GameWindowTest, AMouseDragSteersTheCharacter) {
    for (float direction : {1.0f, -1.0f}) {
        SCOPED_TRACE(direction);
        session.reset();
        TearDown();
        SetUp();
        StartSession();
        ASSERT_TRUE(StepUntil(Game::States::Home, 5));
        Step(10);
        ClickPlay();
        ASSERT_TRUE(StepUntil(Game::States::Playing, 30));
        Step(30);
        Character* character = KVBehaviour::PLAYER->character.get();
        ASSERT_TRUE(character);
        auto yaw = [&] {
            float y = character->transform()->localEulerAngles().y;
            return y > 180.0f ? y - 360.0f : y;
        };
        const float before = yaw();
        glm::vec2 at(kWidth * 0.5f, kHeight * 0.5f);
        PushMouse(SDL_MOUSEBUTTONDOWN, at);
        Step();
        for (int i = 0; i < 8; ++i) {
            at.x += direction * 6.0f;
            PushMouse(SDL_MOUSEMOTION, at);
            Step();
        }
        const float turned = yaw() - before;
        PushMouse(SDL_MOUSEBUTTONUP, at);
        Step(2);
        EXPECT_GT(turned * direction, 5.0f) << "turned " << turned;
    }
}

TEST_F(GameWindowTest, TheSpaceKeyReachesTheGame) {
    StartSession();
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_SPACE;
    SDL_PushEvent(&e);
    Step();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
    e.type = SDL_KEYUP;
    SDL_PushEvent(&e);
    Step();
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Space));
}

// A red box and a cloud of green particles placed in front of the camera show in their colours.
TEST_F(GameWindowTest, MeshesInTheirMaterialColourAndParticlesAsBillboards) {
    StartSession();
    Step(2);
    const Transform* eye = Camera::main()->transform();
    const glm::vec3 ahead = eye->position() + eye->forward() * 6.0f;

    GameObject* box = GameObject::Create("RedBox");
    box->transform()->SetPositionAndRotation(ahead - eye->right() * 1.2f, eye->rotation());
    box->AddComponent<MeshFilter>()->primitive = PrimitiveType::Cube;
    Material* red = Material::Create("Red", {0.9f, 0.1f, 0.1f, 1.0f});
    box->AddComponent<MeshRenderer>()->SetSharedMaterial(red);

    GameObject* cloud = GameObject::Create("GreenCloud");
    cloud->transform()->SetPosition(ahead + eye->right() * 1.2f);
    auto* particles = cloud->AddComponent<ParticleSystem>();
    particles->playOnAwake = false;
    particles->rateOverTime = 0.0f;
    particles->startSpeed = 0.0f;
    particles->shapeRadius = 0.0f;
    particles->startSize = 1.0f;
    particles->startLifetime = 10.0f;
    particles->startColor = {0.1f, 0.9f, 0.2f, 1.0f};
    particles->Play();
    particles->Emit(20);
    Step();

    const PixelImage image = Shot();
    auto pixel = [&](const glm::vec3& world) {
        const glm::vec3 p = Camera::main()->WorldToScreenPoint(world, kWidth, kHeight);
        return image.At(static_cast<int>(p.x), static_cast<int>(p.y));
    };
    // The face toward the camera, lit by what reaches it from the light.
    const Color face = SceneRenderer::Shade(red->color(), -eye->forward());
    EXPECT_TRUE(Near(pixel(box->transform()->position()), face)) << Describe(pixel(box->transform()->position()));
    const Color middle = pixel(cloud->transform()->position());
    EXPECT_GT(middle.y, middle.x + 0.3f) << Describe(middle);
    EXPECT_GT(middle.y, middle.z + 0.3f) << Describe(middle);
}

// A canvas built here: a panel, a half-filled bar, a label and an icon from its PNG, laid out on the
// reference resolution and scaled to the window, also after the window is resized.
TEST_F(GameWindowTest, CanvasesAreDrawnScaledToTheWindow) {
    StartSession();
    Step(2);
    GameObject* root = GameObject::Create("Overlay");
    root->AddComponent<RectTransform>();
    auto* canvas = root->AddComponent<Canvas>();
    canvas->sortingOrder = 50;
    root->AddComponent<CanvasScaler>()->matchWidthOrHeight = 0.0f;
    auto place = [&](const char* name, glm::vec2 anchor, glm::vec2 size) {
        GameObject* go = GameObject::Create(name);
        go->transform()->SetParent(root->transform(), false);
        auto* rt = go->AddComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = anchor;
        rt->sizeDelta = size;
        return go;
    };
    auto* panel = place("Panel", {0.5f, 0.8f}, {1000, 400})->AddComponent<Image>();
    panel->color = {0.9f, 0.2f, 0.1f, 1.0f};
    auto* bar = place("Bar", {0.5f, 0.5f}, {1000, 200})->AddComponent<Image>();
    bar->color = {0.1f, 0.8f, 0.2f, 1.0f};
    bar->type = ImageType::Filled;
    bar->fillMethod = FillMethod::Horizontal;
    bar->SetFillAmount(0.5f);
    auto* label = place("Label", {0.5f, 0.2f}, {1200, 300})->AddComponent<Text>();
    label->text = "MMMM";
    label->fontSize = 200;
    label->alignment = TextAnchor::MiddleCenter;
    label->color = Colors::white;
    const std::filesystem::path iconFile = Engine::Current().settings().assetsDir.empty()
                                               ? std::filesystem::path(KV_ASSETS_DIR) / "Resources/Sprites/Abilities/Dash.png"
                                               : Engine::Current().settings().assetsDir / "Resources/Sprites/Abilities/Dash.png";
    auto* icon = place("Icon", {0.2f, 0.35f}, {200, 200})->AddComponent<Image>();
    icon->sprite = Sprite::Load("Sprites/Abilities/Dash");
    ASSERT_TRUE(icon->sprite);

    Step();
    PixelImage image = Shot();
    auto at = [&](const Graphic* g, glm::vec2 fraction) {
        const Rect r = g->rectTransform()->GetWorldRect();
        return image.At(static_cast<int>(r.x + r.width * fraction.x), static_cast<int>(r.y + r.height * fraction.y));
    };
    EXPECT_TRUE(Near(at(panel, {0.5f, 0.5f}), panel->color));
    EXPECT_TRUE(Near(at(bar, {0.25f, 0.5f}), bar->color));
    EXPECT_FALSE(Near(at(bar, {0.75f, 0.5f}), bar->color)) << "the unfilled half is drawn";
    // The label's glyphs are white; the picture behind it is not.
    int white = 0;
    const Rect lr = label->rectTransform()->GetWorldRect();
    for (int x = static_cast<int>(lr.x); x < static_cast<int>(lr.xMax()); ++x)
        white += Near(image.At(x, static_cast<int>(lr.center().y)), Colors::white, 0.1f);
    EXPECT_GT(white, 5);
    int w = 0, h = 0, n = 0;
    unsigned char* png = stbi_load(iconFile.c_str(), &w, &h, &n, 4);
    ASSERT_TRUE(png);
    const unsigned char* mid = png + (static_cast<size_t>(h / 2) * w + w / 2) * 4;
    const Color pngMiddle(mid[0] / 255.0f, mid[1] / 255.0f, mid[2] / 255.0f, 1.0f);
    const bool opaque = mid[3] == 255;
    stbi_image_free(png);
    if (opaque) {
        EXPECT_TRUE(Near(at(icon, {0.5f, 0.5f}), pngMiddle, 0.1f)) << Describe(at(icon, {0.5f, 0.5f}));
    }

    // Twice as wide: the scaler matches the width, so the panel doubles too.
    const float panelWidth = panel->rectTransform()->GetWorldRect().width;
    SDL_SetWindowSize(window->sdlWindow(), kWidth * 2, kHeight);
    for (int i = 0; i < 100 && Screen::width() != kWidth * 2; ++i) Step();
    ASSERT_EQ(Screen::width(), kWidth * 2);
    EXPECT_NEAR(panel->rectTransform()->GetWorldRect().width, panelWidth * 2.0f, 1.0f);
    Step();
    image = window->ReadPixels();
    EXPECT_TRUE(Near(at(panel, {0.9f, 0.5f}), panel->color)) << Describe(at(panel, {0.9f, 0.5f}));
}

// A rewarded advert covers the screen with its countdown; its close button ends it, with the reward only
// once the countdown is over.
TEST_F(GameWindowTest, TheRewardedAdvertPanelAndItsCloseButton) {
    struct Case {
        const char* name;
        float waitSeconds;
        bool rewarded;
    };
    for (const Case& c : {Case{"closed early", 0.3f, false}, Case{"watched to the end", 1.5f, true}}) {
        SCOPED_TRACE(c.name);
        StartSession();
        AdMediationSdk& ads = AdMediationSdk::Get();
        ads.settings.adDuration = 1.0f;
        ads.settings.loadLatency = 0.1f;
        int rewards = 0, hidden = 0;
        ads.rewarded.onAdReceivedReward.Add([&](const std::string&, const AdReward&, const AdInfo&) { ++rewards; });
        ads.rewarded.onAdHidden.Add([&](const std::string&, const AdInfo&) { ++hidden; });
        if (!ads.IsInitialized()) ads.InitializeSdk();
        Step(30);
        ads.LoadRewardedAd("window-test");
        Step(30);
        ASSERT_TRUE(ads.IsRewardedAdReady("window-test"));
        ads.ShowRewardedAd("window-test");
        Step(15);
        ASSERT_TRUE(window->adPanel().visible());
        Step(static_cast<int>(c.waitSeconds * 60.0f));
        const PixelImage image = Shot();
        EXPECT_FALSE(image.Uniform());
        EXPECT_TRUE(Near(image.At(kWidth / 2, kHeight / 4), {0.08f, 0.08f, 0.1f, 1.0f})) << "the game shows through";
        const Rect close = AdPanel::CloseButton(Screen::width(), Screen::height());
        Click(ToWindow(close.center()));
        Step(5);
        EXPECT_FALSE(window->adPanel().visible());
        EXPECT_FALSE(ads.showing());
        EXPECT_EQ(hidden, 1);
        EXPECT_EQ(rewards, c.rewarded ? 1 : 0);
        ads.rewarded.onAdReceivedReward.RemoveAll();
        ads.rewarded.onAdHidden.RemoveAll();
    }
}

/// Hears the application's pause and resume.
class PauseProbe : public Behaviour {
public:
    std::vector<bool> heard;
    void OnApplicationPause(bool paused) override { heard.push_back(paused); }
};

void PushWindowEvent(SDL_Window* window, Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(window);
    e.window.event = event;
    SDL_PushEvent(&e);
}

// Minimising or hiding the window is the phone's home button: every component hears the pause, the
// session statistics go to their server, no frame runs until the window is back, and then the resume.
// Losing the focus alone changes nothing.
TEST_F(GameWindowTest, MinimisingPausesTheApplicationAndRestoringResumesIt) {
    struct Case {
        const char* name;
        Uint8 away;
        Uint8 back;
    };
    const Case cases[] = {{"minimised", SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED},
                          {"hidden", SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_SHOWN}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        session.reset();
        TearDown();
        SetUp();
        kvtest::LocalServer server;
        RequestManager::SetApiRoot(server.root());
        StartSession();
        Step(5);
        auto* probe = KVBehaviour::GAME->gameObject()->AddComponent<PauseProbe>();

        PushWindowEvent(window->sdlWindow(), SDL_WINDOWEVENT_FOCUS_LOST);
        Step(2);
        EXPECT_FALSE(window->paused());
        EXPECT_TRUE(probe->heard.empty());

        PushWindowEvent(window->sdlWindow(), c.away);
        Step();
        EXPECT_TRUE(window->paused());
        EXPECT_EQ(probe->heard, std::vector<bool>{true});
        const int frame = Time::frameCount();
        Step(10);
        EXPECT_EQ(Time::frameCount(), frame) << "no frames while paused";
        ASSERT_TRUE(HttpModule::Current().WaitIdle(5.0f));
        EXPECT_EQ(server.Posts("/v6/analytics/session").size(), 1u);

        PushWindowEvent(window->sdlWindow(), c.back);
        Step();
        EXPECT_FALSE(window->paused());
        EXPECT_EQ(probe->heard, (std::vector<bool>{true, false}));
        EXPECT_EQ(Time::frameCount(), frame + 1);
    }
}

// With the autopilot and a number of levels, the window's session ends once that many levels ended:
// a win, or a loss left for Home; a revive continues its level.
TEST_F(GameWindowTest, TheAutopilotSessionEndsAfterItsLevels) {
    StartSession(true);
    session->EndAfterLevels(2);
    Game& game = *KVBehaviour::GAME;
    ASSERT_TRUE(StepUntil(Game::States::Home, 5));
    struct Change {
        Game::States state;
        int ended;
    };
    const Change changes[] = {{Game::States::Playing, 0}, {Game::States::Lose, 0}, {Game::States::Playing, 0},
                              {Game::States::Lose, 0},    {Game::States::Home, 1}, {Game::States::Playing, 1},
                              {Game::States::Win, 2}};
    for (const Change& change : changes) {
        game.SetState(change.state);
        EXPECT_EQ(session->levelsEnded(), change.ended) << ToString(change.state);
        window->Present();
        EXPECT_EQ(session->Step(kFrame), change.ended < 2) << ToString(change.state);
    }
}

}  // namespace
