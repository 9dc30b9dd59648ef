// Records the events a QuilpField raises, in order, as short texts ("KeyDown 48 0",
// "KeyPress 48", "BadKey", "BadValue 1", "Change"), and the property names it notifies.
#pragma once

#include <QObject>
#include <QString>
#include <algorithm>
#include <string>
#include <vector>

#include "controls/numeric_field/quilp_field.h"

namespace quilp::testing {

// Each connection uses the field as its context, so Qt drops it if the field is destroyed first;
// the destructor disconnects them in case the recorder goes first, since every lambda captures
// this.
class FieldRecorder {
public:
    explicit FieldRecorder(QuilpField& field)
    {
        using F = QuilpField;
        // The handlers take the signals' reference arguments but only read them, never writing a
        // value back.
        links_ = {
            QObject::connect(&field, &F::KeyDown, &field,
                             [this](qint16& code, qint16& shift) {
                                 add("KeyDown " + std::to_string(code) + " " +
                                     std::to_string(shift));
                             }),
            QObject::connect(&field, &F::KeyPress, &field,
                             [this](qint16& ascii) { add("KeyPress " + std::to_string(ascii)); }),
            QObject::connect(&field, &F::BadKey, &field, [this] { add("BadKey"); }),
            QObject::connect(&field, &F::BadValue, &field,
                             [this](qint16& what) { add("BadValue " + std::to_string(what)); }),
            QObject::connect(&field, &F::Change, &field, [this] { add("Change"); }),
            QObject::connect(&field, &F::propertyChanged, &field,
                             [this](const QString& name) { notified.push_back(name); }),
        };
    }
    ~FieldRecorder()
    {
        for (const auto& link : links_) QObject::disconnect(link);
    }
    // Copying is deleted because the connections capture the original object's this.
    FieldRecorder(const FieldRecorder&) = delete;
    FieldRecorder& operator=(const FieldRecorder&) = delete;

    // Events without the key events, which most checks do not care about.
    std::vector<std::string> checks() const
    {
        std::vector<std::string> out;
        // rfind(prefix, 0) is a starts-with test, so both KeyDown and KeyPress entries are dropped
        // while BadKey is kept.
        std::copy_if(events.begin(), events.end(), std::back_inserter(out),
                     [](const std::string& e) { return e.rfind("Key", 0) != 0; });
        return out;
    }
    int count(const std::string& prefix) const
    {
        // Counts entries starting with the prefix, so "BadValue" counts every BadValue whatever
        // its code.
        return int(std::count_if(events.begin(), events.end(),
                                 [&](const std::string& e) { return e.rfind(prefix, 0) == 0; }));
    }
    void clear()
    {
        events.clear();
        // Property notifications are kept apart from the events, so both lists must be cleared.
        notified.clear();
    }

    std::vector<std::string> events;
    std::vector<QString> notified;

private:
    void add(std::string e) { events.push_back(std::move(e)); }
    std::vector<QMetaObject::Connection> links_;
};

}  // namespace quilp::testing
