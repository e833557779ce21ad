/*
 * Keeps one shared handle to the keyboard opened last, which Open replaces, Current returns and
 * the static reset clears. A handle held by a caller stays valid after that and still shows how it
 * was closed.
 */
#include "engine/platform/Keyboard.h"

#include "engine/core/StaticReset.h"

namespace engine {

namespace {
std::shared_ptr<TouchKeyboard>& Last() {
    static std::shared_ptr<TouchKeyboard> last;
    return last;
}
StaticReset g_reset([] { Last().reset(); });
}  // namespace

std::shared_ptr<TouchKeyboard> Keyboard::Open(const std::string& text, KeyboardType type, bool autocorrection,
                                              bool multiline, bool secure, bool alert,
                                              const std::string& placeholder, int characterLimit) {
    // The older keyboard keeps the text it had, and its holder sees LostFocus.
    if (Last() && Last()->active()) Last()->Close(Last()->text, KeyboardStatus::LostFocus);
    auto kb = std::make_shared<TouchKeyboard>();
    kb->text = text;
    kb->type = type;
    kb->autocorrection = autocorrection;
    kb->multiline = multiline;
    kb->secure = secure;
    kb->alert = alert;
    kb->placeholder = placeholder;
    kb->characterLimit = characterLimit;
    Last() = kb;
    return kb;
}

std::shared_ptr<TouchKeyboard> Keyboard::Current() {
    return Last();
}

bool Keyboard::visible() {
    return Last() && Last()->active();
}

void TouchKeyboard::Close(std::string typed, KeyboardStatus how) {
    if (characterLimit > 0) {
        int count = 0;
        for (size_t i = 0; i < typed.size(); ++i) {
            // Count code points: continuation bytes (10xxxxxx) do not start one.
            if ((static_cast<unsigned char>(typed[i]) & 0xC0) != 0x80 && ++count > characterLimit) {
                // With a limit of 2, "aéb" is cut at byte 3: é takes two bytes but counts once,
                // and b would be the third character.
                typed.resize(i);
                break;
            }
        }
    }
    text = std::move(typed);
    _status = how;
}

}  // namespace engine
