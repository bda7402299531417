/*
 * Feeds argument lists to ParseCommandLineSwitches() and compares the four flags and the remaining
 * file names. The cases are independent, as the function returns a fresh result for each list.
 */
#include "app/CommandLineSwitches.h"

#include <gtest/gtest.h>

namespace {

TEST(CommandLineSwitchesTest, RecognisesSwitchesWithEitherPrefixInAnyCaseAndFiles)
{
    // The prefix is what makes a switch: a bare "Regserver" is a file. "--Embedding", "-" and an
    // empty argument set no flag and are not files either, while "/tmp/file.pdf" stays a file in
    // spite of its leading slash. Switches may stand between files, whose order is kept.
    const struct {
        QStringList arguments;
        bool embedded, automated, registers, unregisters;
        QStringList files;
    } cases[] = {
        {{}, false, false, false, false, {}},
        {{"-Embedding"}, true, false, false, false, {}},
        {{"/automation"}, false, true, false, false, {}},
        {{"/Regserver"}, false, false, true, false, {}},
        {{"-REGISTER"}, false, false, true, false, {}},
        {{"-Unregserver"}, false, false, false, true, {}},
        {{"/unregister"}, false, false, false, true, {}},
        {{"Regserver", "--Embedding", "/tmp/file.pdf", "-", ""},
         false,
         false,
         false,
         false,
         {"Regserver", "/tmp/file.pdf"}},
        {{"report.pdf", "/Embedding", "-Regserver", "b c.pdf"}, true, false, true, false, {"report.pdf", "b c.pdf"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const CommandLineSwitches switches = ParseCommandLineSwitches(c.arguments);
        EXPECT_EQ(switches.bRunEmbedded, c.embedded);
        EXPECT_EQ(switches.bRunAutomated, c.automated);
        EXPECT_EQ(switches.bRegister, c.registers);
        EXPECT_EQ(switches.bUnregister, c.unregisters);
        EXPECT_EQ(switches.files, c.files);
    }
}

} // namespace
