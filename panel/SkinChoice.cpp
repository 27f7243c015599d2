// The skin a new panel starts with, kept per process and in the "Skin" setting.
#include "panel/SkinChoice.h"

#include "winpanel/Settings.h"

#include <algorithm>

namespace {
int keptSkin = -1;   // -1 until first read; UI threads only
}

int getSkinIndex() {
    if (keptSkin < 0) keptSkin = std::clamp(readSetting("Skin", 0), 0, kSkinCount - 1);
    return keptSkin;
}

void setSkinIndex(int skin) {
    keptSkin = std::clamp(skin, 0, kSkinCount - 1);
    writeSetting("Skin", keptSkin);
}
