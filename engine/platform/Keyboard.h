#pragma once

#include <memory>
#include <string>

namespace engine {

enum class KeyboardType {
    Default,
    ASCIICapable,
    NumbersAndPunctuation,
    URL,
    NumberPad,
    PhonePad,
    NamePhonePad,
    EmailAddress
};
enum class KeyboardStatus { Visible, Done, Canceled, LostFocus };

/// An open on-screen keyboard. Headless nothing types: tests (or the window) close it with `Close`.
class TouchKeyboard {
public:
    std::string text;
    KeyboardType type = KeyboardType::Default;
    bool autocorrection = true;
    bool multiline = false;
    bool secure = false;
    bool alert = false;
    std::string placeholder;
    int characterLimit = 0;

    KeyboardStatus status() const { return _status; }
    bool active() const { return _status == KeyboardStatus::Visible; }
    /// Closes the keyboard with the typed text and how it was closed. A positive `characterLimit` cuts
    /// the text to that many characters (UTF-8 aware), as the platform's field would have.
    void Close(std::string typed, KeyboardStatus how);

private:
    KeyboardStatus _status = KeyboardStatus::Visible;
};

/// The platform's on-screen keyboard.
class Keyboard {
public:
    /// Opens a keyboard; the previous one, if still open, loses focus.
    static std::shared_ptr<TouchKeyboard> Open(const std::string& text, KeyboardType type,
                                               bool autocorrection, bool multiline, bool secure, bool alert,
                                               const std::string& placeholder, int characterLimit);
    /// The keyboard opened last (tests close it), or nullptr.
    static std::shared_ptr<TouchKeyboard> Current();
    /// A keyboard is open and has not been closed.
    static bool visible();
};

}  // namespace engine
