#include "qk/ext/coll/CollException.hpp"
