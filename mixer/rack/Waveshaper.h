// Waveshaper stage of the effect rack: eighteen curves with first-order antiderivative
// anti-aliasing, per-curve pre- and post-filters, a DC blocker and a two-pole tone low-pass.
#pragma once

constexpr int kShapeTypeCount = 18;

class Waveshaper {
public:
    void prepare(float sampleRate) { rate = sampleRate; }
    void reset();
    // type 0-17 and drive 0-1 (the caller keeps them there), tone 0-1 (1 = tone filter off).
    void process(float* left, float* right, int frames, int type, float drive, float tone,
                 float amount);

private:
    struct Side {
        float uPrev = 0.0f;
        float dc = 0.0f;
        float low620 = 0.0f;
        float lowX = 0.0f;
        float post = 0.0f;
        float hold = 0.0f;
        float prevIn = 0.0f;
        float tone1 = 0.0f;
        float tone2 = 0.0f;
        double fPrev = 0.0;
    };
    struct Call;

    void adoptType(int type, double quantiserLevels);
    void processSide(float* io, int frames, Side& s, float& counter, const Call& c);

    Side sides[2];
    int typeCache = -1;
    float holdCounter = 0.0f;   // shared by both sides
    float toneSmooth = 1.0f;
    float rate = 44100.0f;
};

// The curves and their antiderivatives, exposed for tests of the anti-aliasing.
double shapeCurve(int type, double x);
double shapeAntiderivative(int type, double x);
