// System DPI and the millisecond clock.
#pragma once

#include <cstdint>

// GetDpiForSystem as a percentage of 96 DPI; 100 when the system lacks the function.
int getSystemDpiPercent();
int dpiToPercent(int dpi);
// Milliseconds since the system started; wraps after about 49.7 days: compare differences only.
uint32_t getTickCountMs();
