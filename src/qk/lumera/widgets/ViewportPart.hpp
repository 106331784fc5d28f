#pragma once
// The GL viewport that a composite drawing with OpenGL takes from its definition (the angle
// dial, the scene view). A definition without it, or with another kind of widget under the
// name, cannot be drawn: the error names the definition's file and place as well as the
// composite and the part.
#include <string_view>

#include "qk/lumera/Context.hpp"
#include "qk/lumera/backend/gl/Widgets.hpp"

namespace qk::lumera {

// take() is the composite's takeSub<GLViewport>(part); definition the name it was built from.
template <class Take>
GLViewport& takeViewportPart(std::string_view definition, Take&& take) {
    try {
        return take();
    } catch (const LumeraException& e) {
        const std::string& place = gui().getWidgetTypeSpec(definition).source;
        if (place.empty()) throw;
        throw LumeraException(place + ": " + e.message(), e.where());
    }
}

}  // namespace qk::lumera
