#pragma once

/// The weapons a character can carry.
enum class WeaponName {
    None = 0,
    Axe = 1,
    Epine = 2,
    Fan = 3,
    Katana = 4,
    Knife = 5,
    Kunai = 6,
    Shuriken = 7,
    Spear = 8,
    Sword = 9,
    Fork = 10
};
