/*
 * Looks up the unit id or format of a waiting load, giving an empty string or Banner when
 * `UnansweredAt` finds none.
 */
#include "engine/platform/AdScriptedNetwork.h"

namespace torvan {

std::string AdScriptedNetwork::waitingUnit(std::size_t index) const {
    const Pending* p = UnansweredAt(index);
    return p ? p->ad->unitId() : std::string();
}

AdFormat AdScriptedNetwork::waitingFormat(std::size_t index) const {
    const Pending* p = UnansweredAt(index);
    return p ? p->ad->format() : AdFormat::Banner;
}

}  // namespace torvan
