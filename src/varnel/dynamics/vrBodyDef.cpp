/*
 * Sets only the starting pose; the in-class defaults supply the rest.
 */
#include "varnel/dynamics/vrBodyDef.hpp"

namespace varnel {

vrBodyDef::vrBodyDef(vrVec2 position_, float angle_) : position(position_), angle(angle_) {}

}  // namespace varnel
