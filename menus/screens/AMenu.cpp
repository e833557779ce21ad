/*
 * Carries out showing and hiding as activation of the menu's own object, with no separate flag.
 */
#include "menus/screens/AMenu.h"

#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"

namespace {
const engine::TypeRegistration<AMenu, KVBehaviour> kType{"AMenu"};
}

void AMenu::Display() {
    gameObject()->SetActive(true);
}

void AMenu::Hide() {
    gameObject()->SetActive(false);
}
