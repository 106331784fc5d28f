/*
 * Passes each reported body straight on to the match, keeping no state.
 */
#include "travane/boundaryListener.hpp"

#include "travane/korrin.hpp"

namespace travane {

void BoundaryListener::violation(varnel::vrBody* body) { korrin->boundaryViolated(body); }

}  // namespace travane
