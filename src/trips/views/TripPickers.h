#pragma once

#include "platform/icons/Symbols.h"
#include "records/Trip.h"

#include <QList>
#include <QWidget>

class PillButton;
class QELSegmentedPicker;

// The travel mode as five chips (car, bike, walk, public transport, other)
// that wrap over as many lines as the width needs. It shows the value its
// owner passes in and reports a click on another chip; it stores nothing.
class TripModePicker : public QWidget
{
    Q_OBJECT

public:
    explicit TripModePicker(QWidget* parent = nullptr);

    void setValue(const QString& mode);
    void setDisabled(bool disabled);
    PillButton* chip(TripMode mode) const;

signals:
    void changed(TripMode mode);

private:
    QList<PillButton*> m_chips;
    QString m_value;
    bool m_disabled = false;
};

// Business or private as two segments; reports a choice other than the value.
class TripKindPicker : public QWidget
{
    Q_OBJECT

public:
    explicit TripKindPicker(QWidget* parent = nullptr);

    void setValue(const QString& kind);
    void setDisabled(bool disabled);
    QELSegmentedPicker* segments() const { return m_segments; }

signals:
    void changed(const QString& kind);

private:
    QELSegmentedPicker* m_segments;
    QString m_value;
    bool m_disabled = false;
};

// The symbol of a stored travel mode ("location.north.fill" for any other text).
SymbolName tripModeSymbol(const QString& mode);
QString tripModeTextKey(TripMode mode);
