#pragma once
// A new service folder with local tables and the service log in it, for the
// database tests.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "db/my_query.h"
#include "db/service_database.h"
#include "db/stores.h"
#include "log/service_log.h"

class LocalDbTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("Local Tables")));
        ServiceLog::instance().setFolder(dir_.path());
        QString error;
        ASSERT_TRUE(db_.openLocal(QStringLiteral("tulpo"), &error)) << error.toStdString();
        db_.bind(q_);
    }
    void TearDown() override { ServiceLog::instance().setFolder(QString()); }

    QString log() const {
        QFile f(dir_.filePath(QStringLiteral("service.log")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // Runs one statement with its parameters set by `bind`.
    template <typename Bind>
    bool run(const QString& sql, Bind bind, bool open = true) {
        q_.Close();
        q_.ClearSQL();
        q_.AddSQL(sql);
        bind(q_);
        return open ? q_.Open() : q_.ExecSQL();
    }
    bool run(const QString& sql, bool open = true) {
        return run(
            sql, [](TMyQuery&) {}, open);
    }

    QTemporaryDir dir_;
    ServiceDatabase db_{dir_.path()};
    TMyQuery q_;
    // The stores on the same connection.
    Stores stores_{db_.connection()};
};
