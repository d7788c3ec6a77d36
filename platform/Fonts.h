#pragma once

namespace platform {

// The window's layout names "宋体" (SimSun). Where it is not installed, Qt falls back to an installed
// CJK font in this order.
void installFontFallbacks();

} // namespace platform
