#include "qk/utils/log/ConsoleErrorAppender.hpp"

namespace qk {

// Points the appender at standard error during construction, ready for writing.
ConsoleErrorAppender::ConsoleErrorAppender() { setStream(&stdErr()); }

}  // namespace qk
