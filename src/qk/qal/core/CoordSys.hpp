#pragma once
// A coordinate frame: a fixed-point origin followed by a rotation. The scene view builds,
// composes and inverts frames from these two fields.
#include "qk/qal/core/Fixed.hpp"
#include "qk/qal/core/LinearAlgebra.hpp"

namespace qk {

struct CoordSys {
    struct Origin {
        Fixed x, y, z;
        friend bool operator==(const Origin&, const Origin&) = default;
    };

    Origin origin;
    quat rotation;  // (0, 0, 0, 1) unless set

    // Origin (0, 0, 0), rotation (0, 0, 0, 1): the same as a new frame.
    static CoordSys identity() { return CoordSys{}; }

    friend bool operator==(const CoordSys& a, const CoordSys& b) {
        return a.origin == b.origin && a.rotation == b.rotation;
    }
};

}  // namespace qk
