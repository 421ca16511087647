/*
 * Hands out one function table bound to the real ZVP library entry points, built on first use and
 * returned to every caller.
 */
#include "engine/zvp_api.h"

#include "zvp.h"

namespace engine {

const ZvpApi& RealZvpApi() {
  static const ZvpApi kReal = {
      ZVP_OpenLink,   ZVP_CloseLink,        ZVP_ResetLink,        ZVP_Connect,
      ZVP_ProcessMessage, ZVP_InitMbox, ZVP_ChangeCOMTimeout, ZVP_ChangeZVPTimeout_T1,
  };
  return kReal;
}

}  // namespace engine
