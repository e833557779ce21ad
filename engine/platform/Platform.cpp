/*
 * Answers questions about the device, the application and the clock from one settings object held
 * by the engine's PlatformModule. LoadPlatformSettings fills such an object from a JSON file
 * through a table of keys, each with a reader that checks the value's kind. The static Platform
 * calls reach the module through the current engine and keep their state there: the derived device
 * id, the GUID generator, the opened addresses and the child processes. Advertising id requests
 * pass through CallbackQueue, so their answers come in a later frame.
 */
#include "engine/platform/Platform.h"

#include <spawn.h>
#include <sys/wait.h>

#include <array>
#include <cmath>
#include <fstream>
#include <sstream>

#include <openssl/evp.h>
#include <nlohmann/json.hpp>

#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "engine/core/TextFile.h"
#include "engine/platform/CallbackQueue.h"

// POSIX leaves this declaration to the program. OpenURL passes it on so that the opener inherits
// this process's environment.
extern char** environ;

namespace engine {

namespace {

// Indexed by the enum's value, so the order must match SystemLanguage, and Unknown must stay its
// highest value because the size comes from it. An extra name fails to compile, but a forgotten
// one only leaves an empty string at the end.
constexpr std::array<std::string_view, static_cast<size_t>(SystemLanguage::Unknown) + 1> kLanguageNames = {
    "Afrikaans",
    "Arabic",
    "Basque",
    "Belarusian",
    "Bulgarian",
    "Catalan",
    "Chinese",
    "Czech",
    "Danish",
    "Dutch",
    "English",
    "Estonian",
    "Faroese",
    "Finnish",
    "French",
    "German",
    "Greek",
    "Hebrew",
    "Hungarian",
    "Icelandic",
    "Indonesian",
    "Italian",
    "Japanese",
    "Korean",
    "Latvian",
    "Lithuanian",
    "Norwegian",
    "Polish",
    "Portuguese",
    "Romanian",
    "Russian",
    "SerboCroatian",
    "Slovak",
    "Slovenian",
    "Spanish",
    "Swedish",
    "Thai",
    "Turkish",
    "Ukrainian",
    "Vietnamese",
    "ChineseSimplified",
    "ChineseTraditional",
    "Hindi",
    "Unknown",
};

// The position is the InstallMode value: the "installMode" reader casts the matching index
// straight to the enum.
constexpr std::array<std::string_view, 6> kInstallModeNames = {"Unknown", "Store",      "DeveloperBuild",
                                                               "Adhoc",   "Enterprise", "Editor"};

// Two lowercase digits per byte, high half first: 0x4B gives "4b".
std::string HexOf(const unsigned char* bytes, size_t count) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(count * 2);
    for (size_t i = 0; i < count; ++i) {
        out.push_back(kDigits[bytes[i] >> 4]);
        out.push_back(kDigits[bytes[i] & 0xF]);
    }
    return out;
}

// The first file with a non-empty first line wins. An empty result tells deviceUniqueIdentifier
// that the machine offers no stable id.
std::string ReadMachineId() {
    for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        std::ifstream in(path);
        std::string id;
        if (in && std::getline(in, id) && !id.empty()) return id;
    }
    return {};
}

// One JSON key of the settings: reads the value into its field, false on a wrong kind.
struct SettingKey {
    std::string_view name;
    std::function<bool(const nlohmann::json&, PlatformSettings&)> read;
};

// The field's type picks the check at compile time, and the value is read only after its kind has
// matched, because nlohmann's get throws on a mismatch. A refused value leaves the field as it
// was.
template <class T>
SettingKey Key(std::string_view name, T PlatformSettings::*field) {
    return {name, [field](const nlohmann::json& v, PlatformSettings& s) {
                if constexpr (std::is_same_v<T, std::string>) {
                    if (!v.is_string()) return false;
                    s.*field = v.get<std::string>();
                } else if constexpr (std::is_same_v<T, bool>) {
                    if (!v.is_boolean()) return false;
                    s.*field = v.get<bool>();
                } else if constexpr (std::is_same_v<T, float>) {
                    // A whole number is fine here, so 2 and 0.5 both pass. The integer branch
                    // below refuses 2.0, which the parser stores as floating point.
                    if (!v.is_number()) return false;
                    s.*field = v.get<float>();
                } else {
                    if (!v.is_number_integer()) return false;
                    s.*field = v.get<T>();
                }
                return true;
            }};
}

const std::vector<SettingKey>& SettingKeys() {
    // Built on the first call and unchanged afterwards, so pointers to its entries stay valid.
    static const std::vector<SettingKey> keys = [] {
        std::vector<SettingKey> k = {
            Key("deviceModel", &PlatformSettings::deviceModel),
            Key("operatingSystem", &PlatformSettings::operatingSystem),
            Key("systemMemorySize", &PlatformSettings::systemMemorySize),
            Key("processorCount", &PlatformSettings::processorCount),
            Key("processorFrequency", &PlatformSettings::processorFrequency),
            Key("processorType", &PlatformSettings::processorType),
            Key("deviceUniqueIdentifier", &PlatformSettings::deviceUniqueIdentifier),
            Key("applicationIdentifier", &PlatformSettings::applicationIdentifier),
            Key("version", &PlatformSettings::version),
            Key("productName", &PlatformSettings::productName),
            Key("installerName", &PlatformSettings::installerName),
            Key("isDebugBuild", &PlatformSettings::isDebugBuild),
            Key("isEditor", &PlatformSettings::isEditor),
            Key("advertisingIdSupported", &PlatformSettings::advertisingIdSupported),
            Key("advertisingId", &PlatformSettings::advertisingId),
            Key("advertisingTrackingEnabled", &PlatformSettings::advertisingTrackingEnabled),
            Key("advertisingIdError", &PlatformSettings::advertisingIdError),
            Key("advertisingIdLatency", &PlatformSettings::advertisingIdLatency),
            Key("guidSeed", &PlatformSettings::guidSeed),
        };
        // The name must match exactly, case included; otherwise the mode keeps its value and the
        // key is refused.
        k.push_back({"installMode", [](const nlohmann::json& v, PlatformSettings& s) {
                         if (!v.is_string()) return false;
                         for (size_t i = 0; i < kInstallModeNames.size(); ++i) {
                             if (kInstallModeNames[i] == v.get<std::string>()) {
                                 s.installMode = static_cast<InstallMode>(i);
                                 return true;
                             }
                         }
                         return false;
                     }});
        k.push_back({"systemLanguage", [](const nlohmann::json& v, PlatformSettings& s) {
                         if (!v.is_string()) return false;
                         s.systemLanguage = SystemLanguageFromName(v.get<std::string>());
                         // The lookup returns Unknown both for the name "Unknown" and for a name
                         // it does not have, so the text decides which it was. By then the field
                         // has been written even if the value is refused.
                         return s.systemLanguage != SystemLanguage::Unknown ||
                                v.get<std::string>() == "Unknown";
                     }});
        k.push_back({"utcStartMilliseconds", [](const nlohmann::json& v, PlatformSettings& s) {
                         // null is a valid value here: it removes a fixed start time, and
                         // UtcNowMilliseconds goes back to the system clock.
                         if (v.is_null()) {
                             s.utcStartMilliseconds.reset();
                             return true;
                         }
                         if (!v.is_number_integer()) return false;
                         s.utcStartMilliseconds = v.get<int64_t>();
                         return true;
                     }});
        return k;
    }();
    return keys;
}

}  // namespace

std::string_view SystemLanguageName(SystemLanguage language) {
    auto i = static_cast<size_t>(language);
    // A negative enum value turns into a huge index and so also ends up as "Unknown".
    return i < kLanguageNames.size() ? kLanguageNames[i] : "Unknown";
}

SystemLanguage SystemLanguageFromName(std::string_view name) {
    for (size_t i = 0; i < kLanguageNames.size(); ++i)
        if (kLanguageNames[i] == name) return static_cast<SystemLanguage>(i);
    return SystemLanguage::Unknown;
}

// Works key by key directly on `settings` and stops at the first bad one, so keys read before it
// stay applied. Keys absent from the JSON keep their present values.
bool PlatformSettingsFromJson(const nlohmann::json& json, PlatformSettings& settings, std::string& error) {
    if (!json.is_object()) {
        error = "platform settings must be a JSON object";
        return false;
    }
    for (const auto& [name, value] : json.items()) {
        const SettingKey* key = nullptr;
        for (const SettingKey& k : SettingKeys())
            if (k.name == name) key = &k;
        if (!key) {
            error = "unknown platform setting \"" + name + "\"";
            return false;
        }
        if (!key->read(value, settings)) {
            error = "platform setting \"" + name + "\" has a value of the wrong kind: " + JsonText(value);
            return false;
        }
    }
    return true;
}

bool LoadPlatformSettings(const std::filesystem::path& file, PlatformSettings& settings) {
    std::string text;
    if (!ReadTextFile(file, text)) {
        Log::Error("Platform settings {}: cannot open the file", file.string());
        return false;
    }
    // With exceptions switched off, a syntax error comes back as a discarded value, tested next.
    nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded()) {
        Log::Error("Platform settings {}: not valid JSON", file.string());
        return false;
    }
    // Reading into a copy makes the load all or nothing: a file with one bad key leaves the
    // caller's settings untouched. Starting from the present values keeps those the file does not
    // mention.
    PlatformSettings read = settings;
    std::string error;
    if (!PlatformSettingsFromJson(json, read, error)) {
        Log::Error("Platform settings {}: {}", file.string(), error);
        return false;
    }
    settings = std::move(read);
    return true;
}

// ---- Module --------------------------------------------------------------------------------------

PlatformModule::PlatformModule(Engine& engine) : _engine(engine) {}

PlatformModule::~PlatformModule() {
    ReapChildren();
}

void PlatformModule::ReapChildren() {
    for (size_t i = 0; i < _children.size();) {
        int status = 0;
        // WNOHANG returns 0 while the child still runs, so this never blocks. The child's pid (it
        // has ended and is now reaped) or -1 (nothing to wait for) both drop the entry; the index
        // then stays, as the next child has moved into its place.
        if (waitpid(_children[i], &status, WNOHANG) != 0) {
            _children.erase(_children.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

PlatformModule& Platform::M() {
    return Engine::Current().Module<PlatformModule>();
}

PlatformSettings& Platform::settings() {
    return M().settings;
}

const std::string& Platform::deviceModel() {
    return settings().deviceModel;
}
const std::string& Platform::operatingSystem() {
    return settings().operatingSystem;
}
int Platform::systemMemorySize() {
    return settings().systemMemorySize;
}
int Platform::processorCount() {
    return settings().processorCount;
}
int Platform::processorFrequency() {
    return settings().processorFrequency;
}
const std::string& Platform::processorType() {
    return settings().processorType;
}

// A configured identifier wins on every call. Otherwise one is derived on the first call and
// cached in the module, so a later change of applicationIdentifier does not alter it.
const std::string& Platform::deviceUniqueIdentifier() {
    PlatformModule& m = M();
    if (!m.settings.deviceUniqueIdentifier.empty()) return m.settings.deviceUniqueIdentifier;
    if (m._derivedDeviceId.empty()) {
        std::string machine = ReadMachineId();
        if (machine.empty()) {
            // No stable source: an identifier for this run only.
            std::string guid = NewGuid();
            std::erase(guid, '-');
            m._derivedDeviceId = guid;
        } else {
            // Mixing in the application identifier gives two applications on one machine different
            // ids, and the same application the same id on each run.
            std::string input = machine + ":" + m.settings.applicationIdentifier;
            unsigned char digest[EVP_MAX_MD_SIZE];
            unsigned int length = 0;
            EVP_Digest(input.data(), input.size(), digest, &length, EVP_sha256(), nullptr);
            // The first 16 of SHA-256's 32 bytes make 32 hex digits, the same length as the GUID
            // without hyphens used above.
            m._derivedDeviceId = HexOf(digest, 16);
        }
    }
    return m._derivedDeviceId;
}

const std::string& Platform::applicationIdentifier() {
    return settings().applicationIdentifier;
}
const std::string& Platform::version() {
    return settings().version;
}
const std::string& Platform::productName() {
    return settings().productName;
}
const std::string& Platform::installerName() {
    return settings().installerName;
}
InstallMode Platform::installMode() {
    return settings().installMode;
}
bool Platform::isDebugBuild() {
    return settings().isDebugBuild;
}
bool Platform::isEditor() {
    return settings().isEditor;
}
SystemLanguage Platform::systemLanguage() {
    return settings().systemLanguage;
}

void Platform::OpenURL(const std::string& url) {
    PlatformModule& m = M();
    // The empty test must come first, as front() needs a character. A leading '-' would reach the
    // opener as an option instead of an address.
    if (url.empty() || url.front() == '-') {
        Log::Error("OpenURL: refused address \"{}\"", url);
        return;
    }
    // Recorded before the headless test, so openedUrls also lists addresses that no opener was
    // started for.
    m.openedUrls.push_back(url);
    if (m._engine.settings().headless) return;
    // Children that ended since the last call are collected here, which keeps finished openers
    // from piling up as zombies.
    m.ReapChildren();
    // The opener gets the address as its only argument: no shell ever sees it.
    std::string program = "xdg-open";
    std::vector<char*> argv = {program.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    // Searches PATH and returns an error number, 0 meaning the child was started. The call does
    // not wait for the opener or learn whether it could show the address.
    if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) == 0) {
        m._children.push_back(pid);
    } else {
        Log::Warning("OpenURL: no desktop opener to open {}", url);
    }
}

const std::vector<std::string>& Platform::openedUrls() {
    return M().openedUrls;
}

std::string Platform::NewGuid() {
    PlatformModule& m = M();
    // Seeded once per module, at the first GUID, so changing guidSeed later has no effect. A seed
    // of 0 asks for a random one; any other value makes the sequence repeatable. The device id
    // fallback draws from the same sequence.
    if (!m._guidSeeded) {
        uint64_t seed = m.settings.guidSeed;
        if (seed == 0) seed = (static_cast<uint64_t>(std::random_device{}()) << 32) ^ std::random_device{}();
        m._guidRandom.seed(seed);
        m._guidSeeded = true;
    }
    std::array<unsigned char, 16> bytes{};
    for (size_t i = 0; i < bytes.size(); i += 8) {
        uint64_t r = m._guidRandom();
        // Each 64-bit draw fills eight bytes, lowest byte first, so the result does not depend on
        // the machine's byte order.
        for (size_t j = 0; j < 8; ++j) bytes[i + j] = static_cast<unsigned char>(r >> (8 * j));
    }
    // Only the high half changes: 0xAB becomes 0x4B, which puts a 4 at the start of the third
    // group.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // version 4
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    std::string hex = HexOf(bytes.data(), bytes.size());
    // Cuts the 32 digits into groups of 8, 4, 4, 4 and 12.
    return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) +
           "-" + hex.substr(20);
}

std::chrono::system_clock::time_point Platform::UtcNow() {
    return std::chrono::system_clock::time_point(std::chrono::milliseconds(UtcNowMilliseconds()));
}

int64_t Platform::UtcNowMilliseconds() {
    const PlatformSettings& s = settings();
    if (s.utcStartMilliseconds) {
        double elapsed = Engine::Current().time().unscaledTime;
        // The small addition keeps a product that falls just short of a whole millisecond from
        // losing it: 19.9999999999 counts as 20, while 20.5 still gives 20. The clock follows
        // unscaled engine time, so within one frame it stands still if that time does.
        return *s.utcStartMilliseconds + static_cast<int64_t>(std::floor(elapsed * 1000.0 + 1e-6));
    }
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

bool Platform::RequestAdvertisingIdentifierAsync(AdvertisingIdCallback callback) {
    const PlatformSettings& s = settings();
    // False means that the callback will never be called.
    if (!s.advertisingIdSupported) return false;
    // The answer is copied now, so settings changed during the latency do not affect a request
    // already made.
    std::string id = s.advertisingId, error = s.advertisingIdError;
    bool tracking = s.advertisingTrackingEnabled;
    // Even a latency of 0 delivers in a later frame, so the callback never runs inside this call.
    CallbackQueue::Current().After(s.advertisingIdLatency,
                                   [callback = std::move(callback), id, tracking, error] {
                                       if (callback) callback(id, tracking, error);
                                   });
    return true;
}

}  // namespace engine
