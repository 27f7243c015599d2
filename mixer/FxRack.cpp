// Effect rack.
#include "mixer/FxRack.h"

#include <new>

void FxRack::process(float* /*left*/, float* /*right*/, int /*frames*/, FxRackParams& /*params*/,
                     double /*tempo*/) {}

void FxRackDeleter::operator()(FxRack* rack) const { delete rack; }

FxRackPtr makeFxRack(double rate) noexcept {
    FxRackPtr rack(new (std::nothrow) FxRack());
    if (rack) rack->prepare(rate);
    return rack;
}
