/*
 * Checks the error report text: a fixed heading, the program name cut to 30 characters and the
 * version to 10, the command line joined by single spaces, and the error number last.
 */
#include <gtest/gtest.h>

#include "driver/WinErrTrap.h"

namespace stampra::test {

TEST(ErrorReport, HasItsLinesInOrderWithNameAndVersionCut) {
    SetErrorReportInfo("Stampra with a name longer than thirty", "6.5.1234.56789");
    SetErrorReportCommandLine({"/usr/bin/stampra", "-R", "a b.txt"});
    // The name keeps its first 30 characters, "Stampra with a name longer tha", followed by two
    // spaces before the version.
    EXPECT_EQ(FormatErrorReport(217),
              "*** An error occurred ***\n"
              "\n"
              "Please email the following information and a description of what you\n"
              "were doing to support@vantorelle.com\n"
              "\n"
              "Program: Stampra with a name longer tha  Version: 6.5.1234.5\n"
              "Command line: /usr/bin/stampra -R a b.txt\n"
              "Error number 217\n");
    // The 47 characters are the 26 of the heading line plus the 21 of "Stack overflow error\n", so
    // for 202 a named message follows the heading where the 217 report has a blank line.
    EXPECT_EQ(FormatErrorReport(202).substr(0, 47), "*** An error occurred ***\nStack overflow error\n");
}

}  // namespace stampra::test
