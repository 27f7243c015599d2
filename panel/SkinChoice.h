// The skin a new panel starts with: 0 "Classic", 1 "Light", 2 "Dark".
#pragma once

constexpr int kSkinCount = 3;

// UI thread. First call reads the "Skin" setting (default 0), clamped to 0..2.
int getSkinIndex();
// The "Look" items' choice: kept for the next panel of this process and in "Skin".
void setSkinIndex(int skin);
