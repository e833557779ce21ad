#pragma once

class AbilityHolder;

/// Something that carries two abilities of its own.
class IAbilityCaster {
public:
    virtual ~IAbilityCaster() = default;

    virtual AbilityHolder* PrimaryAbility() const = 0;
    virtual AbilityHolder* SecondaryAbility() const = 0;
};
