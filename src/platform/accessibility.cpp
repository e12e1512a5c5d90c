/*
 * Hashes element handles and implements an accessibility service that refuses its callers. Its
 * reads, writes, actions and observer requests return apiDisabled without looking at their
 * arguments. Handles can still be made, and an application's handle still tells its process id.
 */
#include "platform/accessibility.h"

namespace ordivo {

std::size_t AXElement::hash() const {
    // splitmix64 over the three parts: cheap, and equal handles hash alike.
    auto mix = [](std::uint64_t x) {
        x += 0x9E3779B97F4A7C15ull;
        x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
        x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
        return x ^ (x >> 31);
    };
    // Each round mixes the previous result with the next field, so the order of the fields
    // matters.
    std::uint64_t h = mix(static_cast<std::uint64_t>(kind_));
    // The cast to 32 bits stops a negative pid from being sign-extended over the upper half of h.
    h = mix(h ^ static_cast<std::uint32_t>(pid_));
    h = mix(h ^ id_);
    return static_cast<std::size_t>(h);
}

AXElement UnavailableAccessibility::systemWide() const {
    return AXElement(AXElement::Kind::SystemWide, 0, 0);
}

// The pid doubles as the id, so two handles for one process compare equal. Whether the process
// exists is not checked.
AXElement UnavailableAccessibility::application(std::int32_t pid) const {
    return AXElement(AXElement::Kind::Application, pid, static_cast<std::uint32_t>(pid));
}

AXResult<AXValue> UnavailableAccessibility::copyAttribute(const AXElement&, const QString&) const {
    return AXResult<AXValue>::error(AXError::apiDisabled);
}

int UnavailableAccessibility::setAttribute(const AXElement&, const QString&, const AXValue&) {
    return AXError::apiDisabled;
}

AXResult<bool> UnavailableAccessibility::isAttributeSettable(const AXElement&,
                                                             const QString&) const {
    return AXResult<bool>::error(AXError::apiDisabled);
}

int UnavailableAccessibility::performAction(const AXElement&, const QString&) {
    return AXError::apiDisabled;
}

AXResult<AXElement> UnavailableAccessibility::elementAtPosition(const AXElement&, Point) const {
    return AXResult<AXElement>::error(AXError::apiDisabled);
}

std::optional<std::int32_t> UnavailableAccessibility::pid(const AXElement& element) const {
    // Answered from the handle itself; every other kind gives none.
    if (element.kind() == AXElement::Kind::Application) return element.ownerPid();
    return std::nullopt;
}

std::optional<std::uint32_t> UnavailableAccessibility::windowNumber(const AXElement&) const {
    return std::nullopt;
}

int UnavailableAccessibility::setMessagingTimeout(const AXElement&, double) {
    return AXError::apiDisabled;
}

AXResult<std::shared_ptr<AXObserver>> UnavailableAccessibility::createObserver(
    std::int32_t, AXObserver::Callback) {
    return AXResult<std::shared_ptr<AXObserver>>::error(AXError::apiDisabled);
}

}  // namespace ordivo
