#pragma once

#include <string_view>
#include <type_traits>
#include <utility>

namespace engine {

class Object;

/// Logs the exception being handled (call it inside a catch block only) as one error line naming the
/// object, the component's class when `target` is a component, and `callback`. `target` may be null
/// (a callback that belongs to no object).
void LogCallbackException(const Object* target, std::string_view callback) noexcept;

/// Runs `call()` and stops any exception that escapes it there: it is logged with
/// `LogCallbackException` and the caller goes on with its next callback, as the host engine does.
/// `callback` names the callback: a text, or a function returning one, asked only when something was
/// thrown (for a name that the call itself may move). Costs nothing beyond the try when nothing throws.
/// True when the call returned normally.
template <class Name, class Call>
bool GuardedCall(const Object* target, const Name& callback, Call&& call) noexcept {
    try {
        std::forward<Call>(call)();
        return true;
    } catch (...) {
        if constexpr (std::is_invocable_v<const Name&>)
            LogCallbackException(target, callback());
        else
            LogCallbackException(target, std::string_view(callback));
        return false;
    }
}

}  // namespace engine
