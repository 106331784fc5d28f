#include "varnel/dynamics/forces/vrForceGenerator.hpp"
