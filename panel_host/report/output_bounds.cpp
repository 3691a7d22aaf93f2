/* output_bounds.cpp: the bound of a picture's size (output_bounds.h). */
#include "report/output_bounds.h"
#include "base/host_error.h"

// Lets a picture through when both sides and the pixel total are within bounds, and otherwise
// throws a message naming the size and both bounds.
void check_picture_bound(long long width, long long height, const std::string &what)
{
    // The sides come first, so for real sizes the product stays at or below 2^30; 8192x2048 is
    // exactly the pixel bound and passes.
    if (width <= PICTURE_MAX_SIDE && height <= PICTURE_MAX_SIDE && width * height <= PICTURE_MAX_PIXELS)
        return;
    throw HostError(what + " would be " + std::to_string(width) + "x" + std::to_string(height) +
                    " pixels, past the bound of a picture (" + std::to_string(PICTURE_MAX_SIDE) + " pixels a side, " +
                    std::to_string(PICTURE_MAX_PIXELS) + " in all)");
}
