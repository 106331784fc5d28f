#pragma once
#include "qk/utils/log/StreamAppender.hpp"

namespace qk {

// Stream lines to the process's standard output.
class ConsoleAppender : public StreamAppender {
public:
    ConsoleAppender();
};

}  // namespace qk
