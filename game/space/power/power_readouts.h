// The power readouts of the mode-9 panel: three vertical bars, each with its
// number riding on top, for the demand on the power, the reserve (the store
// less the demand) and the load. They are drawn again only when one of the
// three changed since the last drawing.
#pragma once

#include <cstdint>

// Game function: `power` is a set's SystemRegulatorBlock.
void panel_draw_gauge_readouts(std::uint32_t power);
