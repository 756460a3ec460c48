// The figures that the space screens write as text: the self-destruct
// countdown's seconds and the volley spread's degrees.
#include <cstdint>

#include "runtime/machine/guest_memory.h"
#include "tools/synthetic_install/guest_image.h"
#include "tools/synthetic_install/install_data.h"

namespace {

// The countdown: its clock units (291 a second) over the seconds shown,
// the seconds below which it shows hundredths, its two formats and the
// text it shows as it runs out.
constexpr std::uint32_t kCountdownUnitsPerSecond = 0x4F9AF7;
constexpr std::uint32_t kCountdownFineBelow = 0x4F9AFF;
constexpr DataText kCountdownFormats[] = {
    {0x4F9B07, "%5.1f"},
    {0x4F9B0F, "%5.2f"},
    {0x4F9B18, "%5d"},
};

// The volley spread in degrees, as the spread buttons and the frame loop
// write it.
constexpr DataText kSpreadFormats[] = {{0x4F94D3, "%d"}, {0x4FB79D, "%d"}};

}  // namespace

void lay_out_space_texts() {
  wrf64(kCountdownUnitsPerSecond, 291.0);
  wrf64(kCountdownFineBelow, 10.0);
  put_texts(kCountdownFormats);
  put_texts(kSpreadFormats);
}
