/*
 * Keeps a running program's variables as name/value pairs in a vector, found by a linear
 * exact-match search, and expands "%NAME%" references in text. Only DeclareVar adds entries, and
 * it checks find first, so each name is stored at most once; expandVariables reads values only
 * through GetVar.
 */
#include "channel/thread_vars.h"

#include "channel/step_result.h"

const TVar* TVars::find(const QString& name) const {
    for (const TVar& v : vars_) {
        if (v.Name == name) {
            return &v;
        }
    }
    return nullptr;
}

void TVars::DeclareVar(const QString& name, const QString& value) {
    if (!find(name)) {
        vars_.push_back({name, value});
    }
}

int32_t TVars::SetVar(const QString& name, const QString& value) {
    TVar* v = const_cast<TVar*>(find(name));
    if (!v) {
        return rcNoVariable;
    }
    v->Value = value;
    return rcSuccess;
}

int32_t TVars::GetVar(const QString& name, QString& value) const {
    const TVar* v = find(name);
    if (!v) {
        value.clear();
        return rcNoVariable;
    }
    value = v->Value;
    return rcSuccess;
}

int32_t expandVariables(const QString& text, const TVars& vars, QString& out) {
    out.clear();
    qsizetype i = 0;
    while (i < text.size()) {
        if (text.at(i) != QLatin1Char('%')) {
            out += text.at(i++);
            continue;
        }
        const qsizetype close = text.indexOf(QLatin1Char('%'), i + 1);
        // For "ab%X" no closing '%' follows, so out is "ab" and the result is rcSuccess.
        if (close < 0) {
            break;  // a name left open at the end is dropped
        }
        QString value;
        if (vars.GetVar(text.mid(i + 1, close - i - 1), value) != rcSuccess) {
            // On an unknown name out is emptied, so the caller never gets a half-expanded text.
            out.clear();
            return rcNoVariable;
        }
        out += value;
        i = close + 1;
    }
    return rcSuccess;
}
