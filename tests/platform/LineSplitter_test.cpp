#include <gtest/gtest.h>

#include <cstring>

#include "platform/LineSplitter.h"

namespace stampra::test {

TEST(LineSplitter, CutsLinesWhateverSizeTheReadsHave) {
    const std::string input = "C:\\A\\*.txt\r\n\nname with blanks \nlast";
    const std::vector<std::string> expected = {"C:\\A\\*.txt", "", "name with blanks ", "last"};
    for (size_t step : {size_t{1}, size_t{3}, input.size()}) {
        size_t pos = 0;
        auto read = [&](char* buffer, size_t size) {
            const size_t n = std::min({step, size, input.size() - pos});
            std::memcpy(buffer, input.data() + pos, n);
            pos += n;
            return n;
        };
        LineSplitter lines;
        std::vector<std::string> got;
        for (std::string line; lines.next(line, read);) got.push_back(line);
        EXPECT_EQ(got, expected) << step;
    }
}

TEST(LineSplitter, EmptyInputHasNoLinesAndAFinalLineEndAddsNone) {
    LineSplitter none;
    std::string line;
    EXPECT_FALSE(none.next(line, [](char*, size_t) { return size_t{0}; }));

    std::string input = "a\n";
    LineSplitter one;
    auto read = [&](char* buffer, size_t) {
        const size_t n = input.size();
        std::memcpy(buffer, input.data(), n);
        input.clear();
        return n;
    };
    EXPECT_TRUE(one.next(line, read));
    EXPECT_EQ(line, "a");
    EXPECT_FALSE(one.next(line, read));
}

}  // namespace stampra::test
