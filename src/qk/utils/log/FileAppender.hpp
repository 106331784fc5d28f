#pragma once
// Stream lines into a file, opened once for the rest of the run. The file is locked
// exclusively, so a second appender on the same file fails to open instead of writing over
// the first one's lines.
#include <memory>
#include <string>

#include "qk/utils/log/StreamAppender.hpp"

namespace qk {

enum class CreationOption { truncate, append };

class FileAppender : public StreamAppender {
public:
    // "filename" and "override" (truncate when exactly "true"), after the stream options.
    bool setOption(std::string_view key, std::string_view value) override;
    // Raises FileException when the file cannot be opened or is already open for writing.
    void open() override;
    virtual void close();

    std::unique_ptr<FdStream> file;
    std::string fileName;
    CreationOption creation = CreationOption::append;
};

}  // namespace qk
