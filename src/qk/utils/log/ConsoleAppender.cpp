/*
 * Points the appender at standard output during construction, ready for writing.
 */
#include "qk/utils/log/ConsoleAppender.hpp"

namespace qk {

ConsoleAppender::ConsoleAppender() { setStream(&stdOut()); }

}  // namespace qk
