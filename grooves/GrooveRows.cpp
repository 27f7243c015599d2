// The rows of the groove table (see GrooveTable.h for their order and fields).
#include "grooves/GrooveTable.h"

namespace {

const GrooveInfo kRows[] = {
#include "grooves/GrooveRows.inc"
};

}  // namespace

std::span<const GrooveInfo> grooveTable() { return kRows; }
