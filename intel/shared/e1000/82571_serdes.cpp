// The state machine of the 82571 family's SerDes link.
#include "intel/shared/e1000/82571.h"
#include "intel/shared/e1000/link.h"
#include "intel/shared/e1000/steps.h"

using namespace e1000;

namespace {

void Enter(e1000_hw* hw, SerdesState state, const char* trace) {
  hw->mac.serdes_link_state = state;
  E1000_DEBUG(trace);
}

// One step of the state machine, for a receiver that is synchronised.
s32 AdvanceSerdes(e1000_hw* hw, bool link, bool partner_negotiates) {
  switch (hw->mac.serdes_link_state) {
    case SerdesState::kNegotiated:
      if (!link) Enter(hw, SerdesState::kNegotiating, "%s: AN_UP     -> AN_PROG\n");
      break;
    case SerdesState::kForcedUp:
      if (!partner_negotiates) break;
      RestartFiberNegotiation(hw);
      Enter(hw, SerdesState::kNegotiating, "%s: FORCED_UP -> AN_PROG\n");
      break;
    case SerdesState::kNegotiating:
      if (!partner_negotiates) {
        E1000_TRY(E1000_EXPLAIN(ForceFiberLink(hw), "%s: Error config flow control\n"));
        Enter(hw, SerdesState::kForcedUp, "%s: AN_PROG   -> FORCED_UP\n");
      } else if (link) {
        Enter(hw, SerdesState::kNegotiated, "%s: AN_PROG   -> AN_UP\n");
      } else {
        Enter(hw, SerdesState::kDown, "%s: AN_PROG   -> DOWN\n");
      }
      break;
    default:
      RestartFiberNegotiation(hw);
      Enter(hw, SerdesState::kNegotiating, "%s: DOWN      -> AN_PROG\n");
  }
  return E1000_SUCCESS;
}

// A single invalid symbol is tolerated.
bool StillInvalid(e1000_hw* hw) {
  Wait(10_us);
  return AnySet(hw, reg::RXCW, rxcw::kInvalidSymbol);
}

}  // namespace

s32 e1000_check_for_serdes_link_82571(e1000_hw* hw) {
  const bool link = AnySet(hw, reg::STATUS, status::kLinkUp);
  const u32 received = E1000_READ_REG(hw, reg::RXCW);
  const bool synchronised = received & rxcw::kSynchronised;
  s32 result = E1000_SUCCESS;
  if (synchronised && !(received & rxcw::kInvalidSymbol)) {
    result = AdvanceSerdes(hw, link, received & rxcw::kConfigSets);
  } else if (!synchronised || StillInvalid(hw)) {
    Enter(hw, SerdesState::kDown, "%s: ANYSTATE  -> DOWN\n");
  }
  // Callers clear the flag before each check, so it is set even when the state has not changed.
  hw->mac.serdes_has_link =
      IsOneOf(hw->mac.serdes_link_state, {SerdesState::kNegotiated, SerdesState::kForcedUp});
  return result;
}
