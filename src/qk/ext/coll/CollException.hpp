#pragma once
// Errors of the container library.
#include "qk/core/Exception.hpp"

namespace coll {

QK_DECLARE_EXCEPTION(CollException, qk::Exception, "qk.ext.coll.CollException");
// A read or removal of an element that is not there ("Index out of bounds", "Key not in
// container").
QK_DECLARE_EXCEPTION(IndexOutOfBoundsException, CollException,
                     "qk.ext.coll.IndexOutOfBoundsException");
QK_DECLARE_EXCEPTION(CompareFcnSetException, CollException,
                     "qk.ext.coll.CompareFcnSetException");

}  // namespace coll
