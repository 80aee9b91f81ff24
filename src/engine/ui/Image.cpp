/*
 * Limits an image's fill amount to 0 … 1, testing for NaN first because comparisons cannot order
 * it.
 */
#include "engine/ui/Image.h"

#include <cmath>

#include "engine/math/Mathf.h"

namespace soccer {

void Image::SetFillAmount(float amount) { fillAmount_ = std::isnan(amount) ? 0.0f : Mathf::Clamp01(amount); }

}  // namespace soccer
