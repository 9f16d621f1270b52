/*
 * Checks through captured standard error that a WriteFailures prints only the first failure of
 * each run. Four failures split by one success yield two lines, and each line names the first file
 * of its run with that run's reason.
 */
#include "log/write_failures.h"

#include <gtest/gtest.h>

#include <QStringList>

#include "files/standard_error_capture_test_util.h"

namespace {

// A run of failures gives one line; a failure after a success gives a line again.
TEST(WriteFailures, ARunOfFailuresIsSaidOnceAndAgainAfterASuccess) {
    StandardErrorCapture captured;
    WriteFailures prompts(QStringLiteral("the prompt"));
    prompts.failed("/bank/a.wav", "No space left on device");
    prompts.failed("/bank/b.wav", "No space left on device");
    prompts.succeeded();
    prompts.failed("/bank/c.wav", "File too large");
    prompts.failed("/bank/d.wav", "File too large");
    // Only lines with the message's wording are counted, so other output reaching standard error
    // during the test cannot change the count.
    const QStringList lines =
        captured.text().split('\n', Qt::SkipEmptyParts).filter("cannot write");
    ASSERT_EQ(lines.size(), 2) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines[0].startsWith(
        "secretaryd: cannot write the prompt /bank/a.wav: No space left on device"))
        << lines[0].toStdString();
    EXPECT_TRUE(
        lines[1].startsWith("secretaryd: cannot write the prompt /bank/c.wav: File too large"))
        << lines[1].toStdString();
}

}  // namespace
