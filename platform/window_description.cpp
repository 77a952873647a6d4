#include "platform/window_description.h"

#include "platform/twips.h"

namespace platform {

std::optional<PixelPoint> ControlCentre(const WindowDescription &window, std::string_view array,
                                        std::int16_t index)
{
    for (const ControlDescription &control : window.controls)
        if (control.array == array && control.index == index)
            return PixelPoint{TwipsToWholePixels(control.bounds.left + control.bounds.width / 2),
                              TwipsToWholePixels(control.bounds.top + control.bounds.height / 2)};
    return std::nullopt;
}

} // namespace platform
