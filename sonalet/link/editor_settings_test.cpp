/*
 * Checks that empty settings give the centred default, that written values are clamped and read
 * back, and that command-line keys override stored values one key at a time.
 */
#include "editor_settings.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

using namespace sonalet::link;

TEST(EditorSettings, StoredPlaceWithinTheScreenAndCommandLineWins) {
    QTemporaryDir dir;
    IniSettings s(dir.filePath("Porterly Velmor.conf"));
    const QRect screen(0, 0, 1280, 1024);
    EditorSettings none = readEditorSettings(s);
    EXPECT_TRUE(none.showWarning);
    EXPECT_EQ(initialWindowRect(none, {}, screen), QRect(240, 212, 800, 600));

    // A window left maximised on a larger screen, partly off to the top left.
    writeEditorSettings(s, false, QRect(-8, -8, 1936, 1096), screen.size());
    const EditorSettings stored = readEditorSettings(s);
    EXPECT_FALSE(stored.showWarning);
    EXPECT_EQ(stored.width, 1280);
    EXPECT_EQ(stored.height, 1024);
    EXPECT_EQ(stored.top, 0);
    EXPECT_EQ(stored.left, 0);
    EXPECT_EQ(s.value("SonaletShowWarning").toBool(), false);

    CommandLine cl;
    cl.windowLeft = 120;
    cl.windowWidth = 700;
    // Left and width come from the command line, while top and height come from the stored 0 and
    // 1024.
    EXPECT_EQ(initialWindowRect(stored, cl, screen), QRect(120, 0, 700, 1024));
}
