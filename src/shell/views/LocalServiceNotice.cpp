/*
 * Shows a strip while the local backend is restarting or stopped, and hides it in other states.
 * Backend and language changes go through follow(), which sets the text, picks the spinner or the
 * warning mark and then restyles; an appearance change needs only restyle(). The state is not
 * stored here: follow(), restyle() and paintEvent() each read it from the backend.
 */
#include "shell/views/LocalServiceNotice.h"

#include "backend/LocalBackend.h"
#include "platform/icons/Symbols.h"
#include "text/FeatureTexts.h"
#include "text/Loc.h"
#include "ui/BusySpinner.h"
#include "ui/Theme.h"
#include "ui/ThemeFollower.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

using namespace SymbolLiterals;

LocalServiceNotice::LocalServiceNotice(QWidget* parent)
    : QWidget(parent)
    , m_spinner(new BusySpinner(14, BusySpinner::Shape::Ring, QColor(), this))
    , m_mark(new QLabel(this))
    , m_text(new QLabel(this))
{
    setAccessibleName(Loc::shared().t(QStringLiteral("shell.dataService")));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 8, 14, 8);
    row->setSpacing(8);
    row->addWidget(m_spinner, 0, Qt::AlignVCenter);
    row->addWidget(m_mark, 0, Qt::AlignVCenter);
    m_text->setFont(Theme::systemFont(12, QFont::Medium));
    // The backend's problem text is shown literally, without reading markup in it.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(m_text, 1, Qt::AlignVCenter);

    connect(&LocalBackend::shared(), &LocalBackend::stateChanged, this, &LocalServiceNotice::follow);
    // The restarting text depends on the language, so it has to be fetched again when that
    // changes.
    connect(&Loc::shared(), &Loc::langChanged, this, &LocalServiceNotice::follow);
    followAppearance(this, [this] { restyle(); });
    // Takes over the state the backend is already in, for which no signal will come.
    follow();
}

void LocalServiceNotice::follow()
{
    const LocalBackend& backend = LocalBackend::shared();
    const bool restarting = backend.state() == LocalBackend::State::restarting;
    const bool stopped = backend.state() == LocalBackend::State::stopped;
    // In states other than restarting the label gets the backend's problem text, even when the
    // strip is about to be hidden.
    const QString text = restarting ? authScreenText(QStringLiteral("serviceRestarting"), Loc::currentCode())
                                    : backend.problem();
    m_text->setText(text);
    m_text->setAccessibleName(text);
    m_spinner->setVisible(restarting);
    m_mark->setVisible(stopped);
    // The text colour depends on the state as well as the theme, so a state change needs restyling
    // too.
    restyle();
    setVisible(restarting || stopped);
}

void LocalServiceNotice::restyle()
{
    const bool stopped = LocalBackend::shared().state() == LocalBackend::State::stopped;
    QPalette palette = m_text->palette();
    // White goes with the danger fill of the stopped state, the theme's text colour with the
    // highlight fill used while restarting; paintEvent() makes the matching choice.
    palette.setColor(QPalette::WindowText, stopped ? QColor(Qt::white) : Theme::textPrimary());
    m_text->setPalette(palette);
    // Drawn again on each restyle, so the mark uses the device pixel ratio of that moment.
    m_mark->setPixmap(
        Symbols::pixmap("exclamationmark.triangle.fill"_sym, 14, Qt::white, devicePixelRatioF()));
    // The background is painted by this widget and not by the label, so it needs its own repaint.
    update();
}

void LocalServiceNotice::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const bool stopped = LocalBackend::shared().state() == LocalBackend::State::stopped;
    painter.fillRect(rect(), stopped ? Theme::dangerFill() : Theme::highlight());
    // Only the highlight fill gets a divider, drawn on the strip's last pixel row.
    if (!stopped) {
        painter.setPen(Theme::divider());
        painter.drawLine(rect().bottomLeft(), rect().bottomRight());
    }
}

#include "moc_LocalServiceNotice.cpp"
