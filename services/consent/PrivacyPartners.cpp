/*
 * Registers the partner list as a data asset and exposes its entries after the base class's
 * fields.
 */
#include "services/consent/PrivacyPartners.h"

#include "engine/core/TypeRegistry.h"

namespace {
const engine::TypeRegistration<PrivacyPartners, engine::DataAsset> kType{"PrivacyPartners"};
}  // namespace

void PrivacyPartners::Fields(engine::FieldVisitor& f) {
    engine::DataAsset::Fields(f);
    f("partners", partners);
}
