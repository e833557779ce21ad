#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Engine.h"

namespace engine {

/// The languages a device can report, as the host listed them.
enum class SystemLanguage {
    Afrikaans,
    Arabic,
    Basque,
    Belarusian,
    Bulgarian,
    Catalan,
    Chinese,
    Czech,
    Danish,
    Dutch,
    English,
    Estonian,
    Faroese,
    Finnish,
    French,
    German,
    Greek,
    Hebrew,
    Hungarian,
    Icelandic,
    Indonesian,
    Italian,
    Japanese,
    Korean,
    Latvian,
    Lithuanian,
    Norwegian,
    Polish,
    Portuguese,
    Romanian,
    Russian,
    SerboCroatian,
    Slovak,
    Slovenian,
    Spanish,
    Swedish,
    Thai,
    Turkish,
    Ukrainian,
    Vietnamese,
    ChineseSimplified,
    ChineseTraditional,
    Hindi,
    Unknown,
};

/// The language's name ("English", "SerboCroatian", ...).
std::string_view SystemLanguageName(SystemLanguage language);
/// The language of a name as `SystemLanguageName` writes it; `Unknown` for any other text.
SystemLanguage SystemLanguageFromName(std::string_view name);

/// How the application was installed, as the host reported it.
enum class InstallMode { Unknown, Store, DeveloperBuild, Adhoc, Enterprise, Editor };

/// Everything the platform reports about the device and the application. Headless these are the
/// values; tests set them; the app may load them from a JSON file (`LoadPlatformSettings`).
struct PlatformSettings {
    std::string deviceModel = "Desktop Stand-in";
    std::string operatingSystem = "Linux";
    /// Megabytes.
    int systemMemorySize = 4096;
    int processorCount = 8;
    /// MHz.
    int processorFrequency = 2400;
    std::string processorType = "x86_64";
    /// Empty: derived once per engine from the machine and the application identifier (stable across
    /// runs on one machine, as the host's identifier was).
    std::string deviceUniqueIdentifier;

    std::string applicationIdentifier = "com.korvane.runner";
    std::string version = "1.0.0";
    std::string productName = "Runner";
    /// The package name of the store that installed the application; empty when sideloaded.
    std::string installerName = "com.android.vending";
    InstallMode installMode = InstallMode::Store;
    bool isDebugBuild = false;
    bool isEditor = false;
    SystemLanguage systemLanguage = SystemLanguage::English;

    /// The answer of the asynchronous advertising-identifier request.
    bool advertisingIdSupported = true;
    std::string advertisingId = "00000000-0000-4000-8000-000000000000";
    bool advertisingTrackingEnabled = true;
    std::string advertisingIdError;
    /// Real seconds before the answer arrives (always on a later frame).
    float advertisingIdLatency = 0.1f;

    /// Unix milliseconds of the UTC clock at the engine's start; the clock then advances with the
    /// engine's unscaled time, so runs repeat. Empty: the machine's clock.
    std::optional<int64_t> utcStartMilliseconds;
    /// Seed of the GUID generator; 0: seeded from the machine's entropy.
    uint64_t guidSeed = 0;
};

/// Reads settings from a JSON object whose keys are the field names; absent keys keep their value.
/// Unknown keys and values of the wrong kind are errors naming the key; false on any error.
bool PlatformSettingsFromJson(const nlohmann::json& json, PlatformSettings& settings, std::string& error);
/// Reads a JSON settings file into `settings`; on error logs it (naming the file) and returns false.
bool LoadPlatformSettings(const std::filesystem::path& file, PlatformSettings& settings);

/// The platform state of one engine: its settings, the URLs opened, the pending advertising-id
/// requests. Reach it through `Platform::`.
class PlatformModule : public EngineModule {
public:
    explicit PlatformModule(Engine& engine);
    ~PlatformModule() override;

    PlatformSettings settings;
    std::vector<std::string> openedUrls;

private:
    friend class Platform;
    void ReapChildren();

    Engine& _engine;
    std::mt19937_64 _guidRandom;
    bool _guidSeeded = false;
    std::string _derivedDeviceId;
    std::vector<int> _children;
};

/// Device, system and application information, the URL opener, GUIDs and the UTC clock of the current
/// engine.
class Platform {
public:
    /// The current engine's settings; tests change them at any time.
    static PlatformSettings& settings();

    static const std::string& deviceModel();
    /// The operating system's description.
    static const std::string& operatingSystem();
    /// Megabytes of system memory.
    static int systemMemorySize();
    static int processorCount();
    /// MHz.
    static int processorFrequency();
    static const std::string& processorType();
    /// A stable identifier of this device (the setting, else derived from the machine).
    static const std::string& deviceUniqueIdentifier();

    static const std::string& applicationIdentifier();
    static const std::string& version();
    static const std::string& productName();
    static const std::string& installerName();
    static InstallMode installMode();
    static bool isDebugBuild();
    static bool isEditor();
    static SystemLanguage systemLanguage();

    /// Opens `url` with the platform's opener. Headless it is only recorded (`openedUrls`); with a
    /// window it is handed to the desktop's opener as one argument, never through a shell. Empty
    /// addresses and ones starting with '-' are refused with an error in the log.
    static void OpenURL(const std::string& url);
    /// Every address given to `OpenURL` in this engine, in order.
    static const std::vector<std::string>& openedUrls();

    /// A new random GUID in its standard text form: 36 characters, lower-case hexadecimal digits in
    /// groups of 8-4-4-4-12, version 4.
    static std::string NewGuid();

    /// The UTC clock.
    static std::chrono::system_clock::time_point UtcNow();
    /// The UTC clock in Unix milliseconds.
    static int64_t UtcNowMilliseconds();

    using AdvertisingIdCallback =
        std::function<void(const std::string& advertisingId, bool trackingEnabled, const std::string& error)>;
    /// Asks for the advertising identifier; the callback runs on the main thread on a later frame, after
    /// the settings' latency. False (and no callback) when the platform has no such identifier.
    static bool RequestAdvertisingIdentifierAsync(AdvertisingIdCallback callback);

private:
    static PlatformModule& M();
};

}  // namespace engine
