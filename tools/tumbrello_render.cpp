// Plays the first groove of every built-in kit for a few bars and writes each to a WAV file, to
// listen to the engine without a host. Usage: tumbrello_render OUTPUT_FOLDER
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/BuiltinKits.h"
#include "engine/DrumEngine.h"
#include "grooves/GrooveTable.h"
#include "library/WavFile.h"

namespace {

constexpr int kRate = 48000;
constexpr int kBlock = 256;
constexpr double kMaxSeconds = 12.0;

// Interleaved stereo of two passes of the kit's first groove at the groove's own tempo.
std::vector<float> renderFirstGroove(int row, std::string& grooveName) {
    auto engine = std::make_unique<DrumEngine>();
    engine->prepare(kRate);
    engine->applyKit(buildBuiltinKit(row));
    {
        std::lock_guard<std::mutex> hold(engine->lock);
        const int first = firstGrooveOfGenre(row);
        engine->loadGroove(first >= 0 ? grooveTable()[first].id : -1);
        grooveName = engine->groove.name;
        engine->tempo = engine->groove.tempo;
    }
    engine->followHost = false;
    engine->playing = true;
    const double passSeconds = engine->groove.steps * 15.0 / std::max(engine->tempo, 20.0);
    const auto frames = static_cast<long>(std::min(2.0 * passSeconds + 1.5, kMaxSeconds) * kRate);
    std::vector<float> left(kBlock), right(kBlock), result;
    float* outputs[2] = {left.data(), right.data()};
    for (long done = 0; done < frames; done += kBlock) {
        engine->processBlock(outputs, 1, kBlock);
        for (int i = 0; i < kBlock; ++i) {
            result.push_back(left[i]);
            result.push_back(right[i]);
        }
    }
    return result;
}

std::string fileNameOf(int row) {
    std::string name = std::to_string(row) + "-" + builtinKits[row].name;
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') c = '_';
    }
    return name + ".wav";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: tumbrello_render OUTPUT_FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    // Paths printed as the folder was given: a Windows folder gets Windows separators throughout.
    const char separator = folder.find('\\') != std::string::npos ? '\\' : '/';
    bool ok = true;
    for (int row = 0; row < kBuiltinKitCount; ++row) {
        std::string grooveName;
        const std::vector<float> audio = renderFirstGroove(row, grooveName);
        const std::string path = folder + separator + fileNameOf(row);
        const bool written = writeWavFile(path, audio, kRate);
        std::printf("%-16s %-32s %s\n", builtinKits[row].name, grooveName.c_str(), written ? path.c_str() : "NOT WRITTEN");
        ok = ok && written;
    }
    return ok ? 0 : 1;
}
