/*
 * Provides the two choice controls for a trip, its mode as a row of wrapping chips and its kind as
 * two segments, plus the symbol and text key of a mode. Both pickers work under their owner's
 * control: a click just emits changed, and the stored value moves when the owner calls setValue.
 * Clicks on the current value or while disabled emit nothing.
 */
#include "trips/views/TripPickers.h"

#include "platform/icons/Symbols.h"
#include "records/RawEnum.h"
#include "text/Loc.h"
#include "text/TripTexts.h"
#include "trips/views/TripWrapLayout.h"
#include "ui/ButtonStyles.h"
#include "ui/PillButton.h"
#include "ui/QELSegmentedPicker.h"
#include "ui/Theme.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>

using namespace Qt::StringLiterals;
using namespace SymbolLiterals;

namespace {

// The chips are created in this order and chip() looks them up by the enum's number, so the order
// must match the enumerators' values, counted from 0.
constexpr TripMode modes[] = {TripMode::car, TripMode::bike, TripMode::walk, TripMode::transit,
                              TripMode::other};
constexpr qreal disabledOpacity = 0.6;

// Fades the widget while disabled. The widget owns its effect, so setting nullptr also deletes it,
// and an effect already in place is reused when disabled is set twice.
void dim(QWidget* widget, bool disabled)
{
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
    if (!disabled) {
        widget->setGraphicsEffect(nullptr);
        return;
    }
    if (!effect) {
        effect = new QGraphicsOpacityEffect(widget);
        widget->setGraphicsEffect(effect);
    }
    effect->setOpacity(disabledOpacity);
}

} // namespace

SymbolName tripModeSymbol(const QString& mode)
{
    if (mode == u"car"_s)
        return "car.fill"_sym;
    if (mode == u"bike"_s)
        return "bicycle"_sym;
    if (mode == u"walk"_s)
        return "figure.walk"_sym;
    if (mode == u"transit"_s)
        return "bus.fill"_sym;
    // Covers "other" and also any mode string not known here.
    return "location.north.fill"_sym;
}

QString tripModeTextKey(TripMode mode)
{
    switch (mode) {
    case TripMode::car:
        return u"tripModeCar"_s;
    case TripMode::bike:
        return u"tripModeBike"_s;
    case TripMode::walk:
        return u"tripModeWalk"_s;
    case TripMode::transit:
        return u"tripModeTransit"_s;
    case TripMode::other:
        break;
    }
    return u"tripModeOther"_s;
}

TripModePicker::TripModePicker(QWidget* parent) : QWidget(parent)
{
    auto* layout = new TripWrapLayout(6, this);
    const QString lang = Loc::currentCode();
    for (TripMode mode : modes) {
        auto* chip = new PillButton(tripText(tripModeTextKey(mode), lang));
        chip->setIcon(Symbols::icon(tripModeSymbol(toRaw(mode)), Theme::textPrimary()));
        chip->setAccessibleName(chip->text());
        connect(chip, &QPushButton::clicked, this, [this, mode] {
            // m_value is compared as raw text and starts empty, so before the first setValue a
            // click on any chip is reported.
            if (!m_disabled && toRaw(mode) != m_value)
                emit changed(mode);
        });
        layout->addWidget(chip);
        m_chips.append(chip);
    }
}

PillButton* TripModePicker::chip(TripMode mode) const
{
    // The number of the enumerator is the index into m_chips.
    return m_chips.value(qsizetype(mode));
}

// A mode that matches none of the chips leaves all of them unselected.
void TripModePicker::setValue(const QString& mode)
{
    m_value = mode;
    for (TripMode each : modes)
        chip(each)->setSelected(toRaw(each) == mode);
}

void TripModePicker::setDisabled(bool disabled)
{
    m_disabled = disabled;
    for (PillButton* chip : m_chips)
        chip->setEnabled(!disabled);
    dim(this, disabled);
}

TripKindPicker::TripKindPicker(QWidget* parent) : QWidget(parent), m_segments(new QELSegmentedPicker(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_segments);
    setMaximumWidth(320);
    const QString lang = Loc::currentCode();
    m_segments->setOptions(
        QList<QELChoiceControl::Option>{{tripText(u"tripKindBusiness"_s, lang), u"business"_s},
                                        {tripText(u"tripKindPrivate"_s, lang), u"private"_s}});
    m_segments->setAccessibleName(tripText(u"tripKind"_s, lang));
    connect(m_segments, &QELChoiceControl::activated, this, [this](const QVariant& value) {
        const QString kind = value.toString();
        // An owner that calls setValue while handling changed has already updated m_value when the
        // selection is set below. One that answers later sees the old segment come back until
        // then.
        if (!m_disabled && kind != m_value)
            emit changed(kind);
        // The picker shows the owner's value until the owner passes a new one.
        m_segments->setSelection(m_value == u"private"_s ? u"private"_s : u"business"_s);
    });
    setValue(u"business"_s);
}

// Any kind other than "private" is shown as business, but m_value keeps the text as given. With an
// unknown kind, choosing business therefore still emits changed.
void TripKindPicker::setValue(const QString& kind)
{
    m_value = kind;
    m_segments->setSelection(kind == u"private"_s ? u"private"_s : u"business"_s);
}

void TripKindPicker::setDisabled(bool disabled)
{
    // The flag stops the handler from emitting, in addition to the segments being disabled.
    m_disabled = disabled;
    m_segments->setEnabled(!disabled);
    dim(this, disabled);
}

#include "moc_TripPickers.cpp"
