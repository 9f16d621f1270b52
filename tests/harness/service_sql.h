#pragma once
// Statements run straight on a test service's query, on its own thread: to set up rows
// and to look at what requests left behind.

#include <QString>
#include <QStringList>
#include <functional>

class TMyQuery;

namespace harness {

class TestService;

using Bind = std::function<void(TMyQuery&)>;

// Runs a statement with the parameters `bind` sets; false when it failed.
bool exec(TestService& service, const QString& sql, const Bind& bind = {});
// The rows of a select, each as its fields' texts (trimmed) joined by "|"; `ok` is false
// when the select failed.
QStringList rows(TestService& service, const QString& sql, const Bind& bind = {},
                 bool* ok = nullptr);

}  // namespace harness
