/*
 * These tests check the names that unfinishedName(), earlierCopyName() and keptAsideName() give,
 * and that leftoverOf() and isLeftoverNameOf() read back only those names. Each parsing case pairs
 * a name with the target, program and kind it must yield, or with an empty target where it must be
 * refused. The long-name test runs every name builder on targets near the 255-byte limit, and the
 * last test pins each leftover name to its own target.
 */
#include "files/leftover_names.h"

#include <gtest/gtest.h>
#include <QFile>

// A global PrintTo for QString, found by argument lookup, makes gtest show a failing QString as
// quoted text.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

using wholefile::LeftoverKind;

TEST(LeftoverNames, OnlyOurProgramsOwnNamesAreTakenToTheirVeryEnd) {
    EXPECT_EQ(wholefile::unfinishedName("SecretaryVelmor.ini", "secretaryd", 0),
              ".SecretaryVelmor.ini.secretaryd-unfinished-0");
    EXPECT_EQ(wholefile::earlierCopyName("take1.wav", "sonalet"), ".take1.wav.sonalet-earlier");
    struct Case {
        QString name;
        // An empty target marks a name that leftoverOf() must refuse; the fields below then go
        // unchecked.
        QString target;  // empty: not a writer's
        QString program = "secretaryd";
        LeftoverKind kind = LeftoverKind::Unfinished;
    };
    for (const Case& c : {
             // Every accepted case here is a plain name; refused ones show that the user must be
             // decimal without a leading zero and fit uid_t, that no trailing newline is allowed,
             // that program names match whole and by case, and that both the leading dot and a
             // non-empty target are required.
             Case{".SecretaryVelmor.ini.secretaryd-unfinished-0", "SecretaryVelmor.ini"},
             Case{".played-CH1.wav.velmor-sim-unfinished-65534", "played-CH1.wav", "velmor-sim"},
             Case{".a.b.sonalet-earlier", "a.b", "sonalet", LeftoverKind::EarlierCopy},
             Case{".export.prg.porterly-unfinished-1000", "export.prg", "porterly"},
             // A person's copies, and the names of earlier builds, which a person may give too.
             Case{".take1.wav.backup-earlier-2024120115", {}},
             Case{".take1.wav.draft-unfinished-2024120115", {}},
             Case{".notes.txt.secretaryd-earlier-Abcdefghij", {}},
             Case{".notes.txt.secretaryd-earlier\n", {}},
             Case{".notes.txt.secretaryd-unfinished-7\n", {}},
             Case{".SecretaryVelmor.ini.sonalet-unfinished-Ab3xY9Zq0K", {}},
             Case{".SecretaryVelmor.ini.old-241201", {}},
             Case{".greeting.wav.new-draft1", {}},
             Case{".x.sonalet-unfinished-", {}},
             Case{".x.sonalet-unfinished-01", {}},
             Case{".x.sonalet-unfinished-12a", {}},
             Case{".x.sonalet-unfinished-99999999999", {}},
             Case{".x.my-sonalet-earlier", {}},
             Case{".x.Sonalet-earlier", {}},
             Case{"x.sonalet-earlier", {}},
             Case{"..sonalet-earlier", {}},
             Case{".x.sonalet-kept", {}},
             // Names taken where the plain one is held: a user, then a tag of 8 hex digits.
             Case{".a.wav.sonalet-earlier-1000-0f3a9b2c", "a.wav", "sonalet",
                  LeftoverKind::EarlierCopy},
             Case{".a.wav.porterly-unfinished-1000-deadbeef", "a.wav", "porterly"},
             Case{".a.wav.sonalet-earlier-1000", {}},
             Case{".a.wav.sonalet-earlier-1000-0F3A9B2C", {}},
             Case{".a.wav.sonalet-earlier-1000-0f3a9b2", {}},
             Case{".a.wav.sonalet-unfinished-1000-0f3a9b2c1", {}},
             Case{".a.wav.sonalet-unfinished-1000-", {}},
         }) {
        SCOPED_TRACE(c.name.toStdString());
        const std::optional<wholefile::Leftover> found = wholefile::leftoverOf(c.name);
        // The presence check comes first so that the field checks below never read an empty
        // optional.
        ASSERT_EQ(found.has_value(), !c.target.isEmpty());
        if (found) {
            EXPECT_EQ(found->target, c.target);
            EXPECT_EQ(found->program, c.program);
            EXPECT_EQ(found->kind, c.kind);
        }
    }
}

// A name the file system takes is saved: where the leftover's name would be too long, the
// target is shortened in it, and two long names that differ only at their end keep apart.
TEST(LeftoverNames, ALongNameIsShortenedToFitAndKeepsApartFromItsNeighbours) {
    // Each U+0436 takes two bytes in UTF-8, so 115 of them plus "-1.wav" make 236 bytes, while the
    // Latin target is 244 bytes.
    const QString cyrillic = QString(115, QChar(0x0436)) + "-1.wav";  // 236 bytes
    const QString latin = QString(240, 'a') + ".wav";
    for (const QString& target : {cyrillic, latin}) {
        SCOPED_TRACE(QFile::encodeName(target).size());
        QString twin = target;
        // Index size-5 is the '1' of "-1.wav", or the last 'a' before ".wav", so the twin differs
        // from the target only near its end.
        twin[twin.size() - 5] = '2';
        // 4294967295 is the largest 32-bit uid, the longest user field, and n=100 gives a
        // three-digit counter, so these names are the longest each builder makes.
        for (const QString& name :
             {wholefile::unfinishedName(target, "velmor-sim", 4294967295u),
              wholefile::unfinishedName(target, "velmor-sim", 4294967295u, "0123abcd"),
              wholefile::earlierCopyName(target, "velmor-sim"),
              wholefile::earlierCopyName(target, "velmor-sim", 4294967295u, "0123abcd"),
              wholefile::keptAsideName(target, QDateTime(QDate(2026, 12, 14), QTime(10, 15))),
              wholefile::keptAsideName(target, QDateTime(QDate(2026, 12, 14), QTime(10, 15)),
                                       100)}) {
            EXPECT_LE(QFile::encodeName(name).size(), 255) << name.toStdString();
            // Both readers must agree on every name: a shortened target is still recognised, and a
            // kept-aside name is refused by both.
            EXPECT_EQ(wholefile::leftoverOf(name).has_value(),
                      wholefile::isLeftoverNameOf(name, target))
                << name.toStdString();
        }
        // The twins must not collide, so the shortened form depends on the whole name, and the
        // same target must always give the same name.
        EXPECT_NE(wholefile::earlierCopyName(target, "sonalet"),
                  wholefile::earlierCopyName(twin, "sonalet"));
        EXPECT_EQ(wholefile::earlierCopyName(target, "sonalet"),
                  wholefile::earlierCopyName(target, "sonalet"));
        const std::optional<wholefile::Leftover> found =
            wholefile::leftoverOf(wholefile::earlierCopyName(target, "sonalet"));
        ASSERT_TRUE(found);
        EXPECT_EQ(found->kind, LeftoverKind::EarlierCopy);
    }
}

TEST(LeftoverNames, ACopyKeptAsideKeepsItsFilesExtension) {
    const QDateTime when(QDate(2026, 12, 14), QTime(10, 15, 7));
    // The stamp goes before the extension, but a name with no dot, or with only a leading dot,
    // takes it at its end.
    EXPECT_EQ(wholefile::keptAsideName("greeting.wav", when),
              "greeting.earlier-20261214-101507.wav");
    EXPECT_EQ(wholefile::keptAsideName("notes", when), "notes.earlier-20261214-101507");
    EXPECT_EQ(wholefile::keptAsideName(".profile", when), ".profile.earlier-20261214-101507");
    // n=2 puts "-2" after the time; n=1 puts nothing there.
    EXPECT_EQ(wholefile::keptAsideName("greeting.wav", when, 2),
              "greeting.earlier-20261214-101507-2.wav");
}

// A leftover's name tells whose file it is: a name of another file, even one that starts the
// same, is not.
TEST(LeftoverNames, ALeftoversNameBelongsToItsOwnFileOnly) {
    const QString tag = wholefile::newNameTag();
    EXPECT_TRUE(wholefile::leftoverOf(wholefile::earlierCopyName("a.wav", "sonalet", 7, tag)));
    for (const QString& name : {wholefile::earlierCopyName("a.wav", "sonalet"),
                                wholefile::earlierCopyName("a.wav", "sonalet", 7, tag),
                                wholefile::unfinishedName("a.wav", "porterly", 7),
                                wholefile::unfinishedName("a.wav", "porterly", 7, tag)}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(wholefile::isLeftoverNameOf(name, "a.wav"));
        // "wav" and "b.a.wav" end like "a.wav", so matching must hold the whole target between its
        // leading dot and the program.
        EXPECT_FALSE(wholefile::isLeftoverNameOf(name, "wav"));
        EXPECT_FALSE(wholefile::isLeftoverNameOf(name, "b.a.wav"));
    }
    // Two tags in a row differ, since each is random.
    EXPECT_NE(wholefile::newNameTag(), tag);
}

}  // namespace
