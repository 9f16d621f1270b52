// The short names an export gives prompt files: one entry per distinct path (compared
// exactly), names unique without regard to case, also after they are cut to a field.

#include "export_files.h"

#include <gtest/gtest.h>

#include "programs_test_support.h"

namespace {

using namespace programfile;
using programstest::writeFile;

TEST(ExportFilesTest, ShortNamesInTheOrderFirstMet) {
    QTemporaryDir dir;
    const auto file = [&](const QString& rel) { return writeFile(dir.filePath(rel), "x"); };
    const QString missing = dir.filePath(QStringLiteral("nowhere/gone.wav"));
    struct Step {
        QString field;
        QString held;  // what the field holds in the program file
    };
    const QString a = file(QStringLiteral("a/x.wav"));
    const QString b = file(QStringLiteral("b/x.wav"));
    const QString c = file(QStringLiteral("c/X.WAV"));
    const QString lower = file(QStringLiteral("d/y.wav"));
    const QString upper = file(QStringLiteral("d/Y.wav"));
    const QString plain1 = file(QStringLiteral("e/readme"));
    const QString plain2 = file(QStringLiteral("f/readme"));
    const std::vector<Step> steps = {
        {a, QStringLiteral("x.wav")},
        {b, QStringLiteral("x1.wav")},
        {c, QStringLiteral("X2.WAV")},
        {a, QStringLiteral("x.wav")},  // met again: the same entry
        // Two Linux files that differ in letter case are two files.
        {lower, QStringLiteral("y.wav")},
        {upper, QStringLiteral("Y1.wav")},
        {plain1, QStringLiteral("readme")},
        {plain2, QStringLiteral("readme1")},
        {missing, missing},
        {QString(), QString()},
        {dir.path(), dir.path()},  // a folder is no prompt
    };
    ExportFiles files;
    for (const Step& s : steps) {
        EXPECT_EQ(files.AddFile(s.field), s.held) << s.field.toStdString();
    }
    std::vector<QString> paths;
    for (const TFileItem& item : files.items()) {
        paths.push_back(item.Path);
    }
    EXPECT_EQ(paths, (std::vector<QString>{a, b, c, lower, upper, plain1, plain2}));
}

TEST(ExportFilesTest, NamesAreBareAndStayUniqueWhenCut) {
    QTemporaryDir dir;
    const QString longBase(120, QLatin1Char('n'));
    const QString first = writeFile(dir.filePath("1/" + longBase + ".wav"), "x");
    const QString second = writeFile(dir.filePath("2/" + longBase + "q.wav"), "x");
    const QString odd = writeFile(dir.filePath(QStringLiteral("3/a\\b:c\x01日.wav")), "x");
    ExportFiles files;
    const QString one = files.AddFile(first);
    const QString two = files.AddFile(second);
    EXPECT_EQ(one, QString(96, QLatin1Char('n')) + ".wav");
    EXPECT_EQ(two, QString(95, QLatin1Char('n')) + "1.wav");
    EXPECT_EQ(files.AddFile(odd), QStringLiteral("a_b_c__.wav"));
    for (const TFileItem& item : files.items()) {
        EXPECT_TRUE(isBarePromptName(item.ShortName)) << item.ShortName.toStdString();
    }

    // The number always stays; an extension too long for the field gives way.
    EXPECT_EQ(numberedName(QStringLiteral("b"), QStringLiteral("12"), "." + QString(200, 'e')),
              "b12." + QString(96, QLatin1Char('e')));
    EXPECT_EQ(numberedName({}, QStringLiteral("3"), QStringLiteral(".wav")),
              QStringLiteral("3.wav"));
}

}  // namespace
