/*
 * Turns an exception caught at a callback boundary into one error line, recovering its text by
 * rethrowing it and wording the line by what the callback belongs to.
 */
#include "engine/core/CallbackGuard.h"

#include <exception>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/TypeNames.h"

namespace engine {

namespace {

// The bare `throw` raises the exception being handled again, so a catch block must be active up
// the call stack; otherwise std::terminate is called.
std::string WhatWasThrown() {
    try {
        throw;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "an exception of unknown type";
    }
}

}  // namespace

void LogCallbackException(const Object* target, std::string_view callback) noexcept {
    try {
        const std::string what = WhatWasThrown();
        if (!target) {
            Log::Error("Exception in {}: {}", callback, what);
        } else if (const auto* component = dynamic_cast<const Component*>(target)) {
            // typeid of the dereferenced pointer yields the derived class, not Component.
            Log::Error("Exception in {} of {} on '{}': {}", callback, ShortTypeName(typeid(*component)),
                       component->gameObject() ? component->gameObject()->name() : component->name(), what);
        } else {
            Log::Error("Exception in {} of '{}': {}", callback, target->name(), what);
        }
    } catch (...) {
        // Nothing more can be said without risking a second exception.
    }
}

}  // namespace engine
