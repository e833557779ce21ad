#pragma once

#include <string>
#include <vector>

#include "engine/assets/DataAsset.h"
#include "engine/core/Fields.h"

/// One privacy-policy entry of the consent screen.
struct Privacy {
    std::string label;
    std::string link;
    /// A button is made for it.
    bool display = true;

    void Fields(engine::FieldVisitor& f) {
        f("label", label);
        f("link", link);
        f("display", display);
    }
};

/// The advertising and attribution partners whose privacy policies the consent screen lists, in order
/// ("Consent/PrivacyPartners").
class PrivacyPartners : public engine::DataAsset {
public:
    std::vector<Privacy> partners;

    void Fields(engine::FieldVisitor& f) override;
};
