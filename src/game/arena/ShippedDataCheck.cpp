/*
 * Loads each data file in turn and drops the result, since only the exception from a damaged file
 * matters; the first throw skips the loads after it.
 */
#include "game/arena/ShippedDataCheck.h"

#include "engine/anim/AnimationLibrary.h"
#include "engine/core/World.h"
#include "game/input/HudLayoutData.h"
#include "game/progression/CosmeticsData.h"
#include "game/progression/GameSettings.h"
#include "game/progression/LoadoutData.h"

namespace soccer {

void ShippedDataCheck::Run(World& world) {
  (void)GameSettings::Load(world);
  (void)CosmeticsData::Load(world);
  (void)LoadoutData::Load(world);
  (void)HudLayoutData::Load(world);
  (void)world.Service<AnimationLibrary>().Data();
}

}  // namespace soccer
