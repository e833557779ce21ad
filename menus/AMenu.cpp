/*
 * Shows and hides a menu by switching its whole game object on and off.
 */
#include "menus/AMenu.h"

#include "engine/assets/TypeRegistry.h"
#include "engine/core/GameObject.h"

namespace {
const engine::TypeRegistration<AMenu, KVBehaviour> kType{"AMenu"};
}

void AMenu::Display() {
    gameObject()->SetActive(true);
}

void AMenu::Hide() {
    gameObject()->SetActive(false);
}
