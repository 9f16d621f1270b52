#pragma once
// Statements run straight on a test service's database, on its service thread:
// to set up rows that no request makes and to look at what requests stored.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

class TMyQuery;

namespace harness {

class TestService;

using Bind = std::function<void(TMyQuery&)>;

// Runs a statement on the service's query; false when it failed.
bool execSql(TestService& service, const QString& sql, const Bind& bind = {});
// The rows of a select, each as its fields' trimmed texts joined by "|"; `ok`
// says whether the select ran.
QStringList selectRows(TestService& service, const QString& sql, const Bind& bind = {},
                       bool* ok = nullptr);
// A program row with these compiled commands; its code, 0 when it was not stored.
int addProgramRow(TestService& service, const QString& name, const QByteArray& commands);

}  // namespace harness
