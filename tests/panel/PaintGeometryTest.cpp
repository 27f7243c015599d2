#include "panel/PaintGeometry.h"
#include <gtest/gtest.h>
