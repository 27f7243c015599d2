// Every layer row at its minimum, its maximum and far beyond, NaN and infinities included, in
// every model and at extreme rates: finite, bounded output and no fault (the sanitizer builds
// catch an index out of range).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/ParamInfo.h"
#include "tests/support/AudioAnalysis.h"
#include "tests/synth/VoiceRig.h"

namespace {

std::vector<float> extremesOf(int row) {
    const ParamInfo& info = layerParams[row];
    const float span = info.max - info.min;
    const float inf = std::numeric_limits<float>::infinity();
    return {info.min, info.max, info.min - span, info.max + 10.0f * span, -1e30f, 1e30f,
            std::numeric_limits<float>::quiet_NaN(), inf, -inf};
}

TEST(ExtremeValues, EveryRowAtEveryExtremeInEveryModel) {
    // Busy base: every stage of the voice runs.
    for (int model = 0; model < VoiceModel::Count; ++model) {
        for (int row = 0; row < LayerRow::Count; ++row) {
            for (float value : extremesOf(row)) {
                LayerValues v = layerWith(model, {{LayerRow::Noise, 0.5f}, {LayerRow::Snap, 0.5f}, {LayerRow::Drive, 0.2f},
                                                  {LayerRow::Pitch, 12.0f}, {LayerRow::Vary, 0.5f}});
                v[row] = value;
                VoiceRig rig;
                rig.start(v, 0.8f);
                const std::vector<float> out = rig.render(0.05f);
                ASSERT_TRUE(analysis::allFinite(out)) << "model " << model << " row " << row << " value " << value;
                ASSERT_LT(analysis::peak(out), 200.0f) << "model " << model << " row " << row << " value " << value;
                ASSERT_TRUE(std::isfinite(rig.voice->lastPeak));
            }
        }
    }
}

TEST(ExtremeValues, AllRowsExtremeTogetherAndOddVelocities) {
    const float velocities[] = {0.0f, 1.0f, -3.0f, 7.0f, std::numeric_limits<float>::quiet_NaN()};
    for (int model = 0; model < VoiceModel::Count; ++model) {
        for (int pick = 0; pick < 9; ++pick) {
            LayerValues v{};
            for (int row = 0; row < LayerRow::Count; ++row) v[row] = extremesOf(row)[(pick + row) % 9];
            v[LayerRow::Model] = static_cast<float>(model);
            for (float velocity : velocities) {
                VoiceRig rig;
                rig.start(v, velocity);
                const std::vector<float> out = rig.render(0.03f);
                ASSERT_TRUE(analysis::allFinite(out)) << "model " << model << " pick " << pick;
                ASSERT_LT(analysis::peak(out), 200.0f) << "model " << model << " pick " << pick;
            }
        }
    }
}

TEST(ExtremeValues, ExtremeRatesForEveryModel) {
    for (float rate : {8000.0f, 22050.0f, 384000.0f, 768000.0f}) {
        for (int model = 0; model < VoiceModel::Count; ++model) {
            for (float tune : {20.0f, 8000.0f, 32000.0f}) {
                const std::vector<float> out = renderLayer(layerWith(model, {{LayerRow::Tune, tune}, {LayerRow::Noise, 0.3f}}), 0.02f, rate);
                ASSERT_TRUE(analysis::allFinite(out)) << rate << " " << model << " " << tune;
                ASSERT_LT(analysis::peak(out), 200.0f) << rate << " " << model << " " << tune;
            }
        }
    }
}

TEST(ExtremeValues, UndampedVoiceRunsLongWithoutDrift) {
    // An hour-long hit is out of reach here; a Decay near its bound and 60 s of samples show
    // that counters, phases and the cymbal phasors stay sane.
    for (int model : {VoiceModel::Analog, VoiceModel::FM, VoiceModel::Metal, VoiceModel::Cymbal}) {
        VoiceRig rig;
        rig.start(layerWith(model, {{LayerRow::Decay, 1e30f}}));
        std::vector<float> out;
        for (int s = 0; s < 60; ++s) out = rig.render(1.0f);
        EXPECT_TRUE(analysis::allFinite(out)) << model;
        EXPECT_LT(analysis::peak(out), 5.0f) << model;
        EXPECT_EQ(rig.voice->sampleCount, 60u * 48000u) << model;
    }
}

}  // namespace
