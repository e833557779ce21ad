/*
 * Loads the optional settings files into local copies and hands them to the engine and the
 * analytics client only once both have been read. Separately, it checks an analytics root address
 * by cutting it into scheme, authority and path, then passing host and port to small
 * character-level helpers. The check changes no state and returns the first fault it meets as
 * text, or an empty string.
 */
#include "app/AppConfig.h"

#include <cctype>

#include "engine/platform/Platform.h"
#include "engine/sdk/SdkSettings.h"
#include "services/analytics/RequestManager.h"

bool ApplyAppConfig(const AppConfig& config) {
    engine::SdkSettings sdk;
    if (!config.sdkSettingsFile.empty() && !engine::LoadSdkSettings(config.sdkSettingsFile, sdk)) return false;
    // Work on a copy, so a failed load leaves the live settings untouched; with no file the copy
    // goes back unchanged.
    engine::PlatformSettings platform = engine::Platform::settings();
    if (!config.platformSettingsFile.empty() &&
        !engine::LoadPlatformSettings(config.platformSettingsFile, platform))
        return false;
    if (!config.sdkSettingsFile.empty()) engine::ApplySdkSettings(sdk);
    engine::Platform::settings() = std::move(platform);
    RequestManager::SetApiRoot(config.analyticsRoot);
    return true;
}

namespace {

// Only `text` is lowered, so `prefix` must be given in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

bool IsHostChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-';
}

// A host name, an IPv4 address or a bracketed IPv6 address.
bool ValidHost(std::string_view host) {
    // A bare "[]" is too short for this branch and fails below, since brackets are not host
    // characters.
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        for (char c : host.substr(1, host.size() - 2))
            if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') return false;
        return true;
    }
    if (host.empty()) return false;
    for (char c : host)
        if (!IsHostChar(c)) return false;
    return true;
}

bool ValidPort(std::string_view port) {
    // Five digits keep the value at 99999 or less, so the sum cannot overflow an int.
    if (port.empty() || port.size() > 5) return false;
    int value = 0;
    for (char c : port) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        value = value * 10 + (c - '0');
    }
    return value >= 1 && value <= 65535;
}

}  // namespace

std::string AnalyticsRootFault(std::string_view root) {
    for (char c : root) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7f) return "the address contains a space or a control character";
    }
    size_t at = 0;
    if (StartsWithNoCase(root, "http://")) {
        at = 7;
    } else if (StartsWithNoCase(root, "https://")) {
        at = 8;
    } else {
        return "the address must start with http:// or https://";
    }
    const std::string_view rest = root.substr(at);
    // Without a slash this is npos, and the authority is then all of `rest`.
    const size_t pathStart = rest.find('/');
    const std::string_view authority = rest.substr(0, pathStart);
    if (authority.empty()) return "the address has no host";
    if (authority.find('@') != std::string_view::npos) return "the address must not carry a user name";
    if (rest.find_first_of("?#") != std::string_view::npos)
        return "the address must not have a query or fragment";
    // The port follows the last colon that is outside an IPv6 address's brackets.
    const size_t closing = authority.rfind(']');
    // In "[::1]:8080" the bracket closes at 4 and the last colon is at 5, so the port is 8080; in
    // "[::1]" the last colon is at 2, inside the brackets, so there is no port.
    const size_t colon = authority.rfind(':');
    const bool hasPort =
        colon != std::string_view::npos && (closing == std::string_view::npos || colon > closing);
    const std::string_view host = hasPort ? authority.substr(0, colon) : authority;
    // Reached by an authority such as ":80", which is not empty but has nothing before its port.
    if (host.empty()) return "the address has no host";
    if (!ValidHost(host)) return "the address's host is not a host name or an IP address";
    if (hasPort && !ValidPort(authority.substr(colon + 1)))
        return "the address's port must be a number from 1 to 65535";
    return {};
}
