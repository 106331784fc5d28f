#pragma once
#include "qk/utils/log/StreamAppender.hpp"

namespace qk {

// Stream lines to the process's standard error.
class ConsoleErrorAppender : public StreamAppender {
public:
    ConsoleErrorAppender();
};

}  // namespace qk
