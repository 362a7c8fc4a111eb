// Cuts a byte stream into lines for the standard-input backends: LF ends a line, a CR before
// it is dropped, and a last line without a line end still counts.
#pragma once
#include <cstddef>
#include <string>

namespace stampra {

class LineSplitter {
public:
    // read(buffer, size) returns the number of bytes read, 0 at the end of input.
    template <class Read>
    bool next(std::string& line, Read&& read) {
        while (true) {
            const size_t end = buffer_.find('\n', pos_);
            if (end != std::string::npos) {
                line.assign(buffer_, pos_, end - pos_);
                pos_ = end + 1;
                break;
            }
            if (ended_) {
                if (pos_ >= buffer_.size()) return false;
                line.assign(buffer_, pos_);
                pos_ = buffer_.size();
                break;
            }
            buffer_.erase(0, pos_);
            pos_ = 0;
            char chunk[65536];
            const size_t got = read(chunk, sizeof chunk);
            if (got == 0)
                ended_ = true;
            else
                buffer_.append(chunk, got);
        }
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return true;
    }

private:
    std::string buffer_;
    size_t pos_ = 0;
    bool ended_ = false;
};

}  // namespace stampra
