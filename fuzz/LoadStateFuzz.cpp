// DrumEngine::loadState on arbitrary bytes: a refused chunk changes nothing; a loaded one leaves
// every value within its row, and saving and loading it again gives the same bytes.
#include <cmath>
#include <vector>

#include "engine/DrumEngine.h"
#include "fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static DrumEngine engine;
    // The engine's state as saved; only a successful load changes it, and refreshes this.
    static std::vector<uint8_t> before = engine.saveState();
    if (!engine.loadState(data, size)) {
        FUZZ_CHECK(engine.saveState() == before);
        return 0;
    }
    FUZZ_CHECK(!engine.playing.load());
    FUZZ_CHECK(kitWithinRows(engine.kit));
    FUZZ_CHECK(engine.kit.aggro >= 0.0f && engine.kit.aggro <= 1.0f);
    FUZZ_CHECK(engine.speed >= 0 && engine.speed <= 2 && engine.swing >= 0.0f && engine.feel >= 0.0f);
    for (const FxState& state : engine.kit.fxStates) {
        FUZZ_CHECK(std::isfinite(state.gain) && std::fabs(state.gain) <= 12.0f);
        for (int i = 0; i < kFxMasterCount; ++i) FUZZ_CHECK(inRow(masterParams[i + 1], state.master[i]));
        for (const FxSend& send : state.sends) {
            FUZZ_CHECK(send.reverb >= 0.0f && send.reverb <= 1.0f && send.delay >= 0.0f && send.delay <= 1.0f);
        }
    }
    const std::vector<uint8_t> saved = engine.saveState();
    FUZZ_CHECK(engine.loadState(saved.data(), saved.size()));
    FUZZ_CHECK(engine.saveState() == saved);
    before = saved;
    return 0;
}
