/*
 * Mirrors the store's optional error text in a strip that is visible only while an error is set.
 * The close button does not hide the strip itself: it clears the error in the store, and the strip
 * reacts to the resulting signal as it would to a change from elsewhere.
 */
#include "shell/views/ErrorBanner.h"

#include "platform/icons/Symbols.h"
#include "store/AppStore.h"
#include "text/Loc.h"
#include "ui/PointerCursor.h"
#include "ui/Theme.h"
#include "ui/ThemeFollower.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

using namespace SymbolLiterals;

// The store is kept by reference and must outlive the banner.
ErrorBanner::ErrorBanner(AppStore& store, QWidget* parent)
    : QWidget(parent), m_store(store), m_text(new QLabel(this)), m_close(new QToolButton(this))
{
    setAccessibleName(Loc::shared().t(QStringLiteral("shell.error")));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 8, 14, 8);
    row->setSpacing(8);

    auto* mark = new QLabel(this);
    mark->setPixmap(Symbols::pixmap("exclamationmark.triangle.fill"_sym, 14, Qt::white, devicePixelRatioF()));
    row->addWidget(mark, 0, Qt::AlignVCenter);

    m_text->setFont(Theme::systemFont(12, QFont::Medium));
    // Characters such as < and & in an error are shown as they are instead of being read as
    // markup.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPalette palette = m_text->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    m_text->setPalette(palette);
    // Twice the line spacing of the label's font, so the font has to be set first. Wrapped text
    // past the second line is cut off.
    m_text->setMaximumHeight(QFontMetrics(m_text->font()).lineSpacing() * 2);
    row->addWidget(m_text, 1, Qt::AlignVCenter);

    m_close->setAutoRaise(true);
    m_close->setIcon(Symbols::icon("xmark"_sym, Qt::white));
    m_close->setAccessibleName(Loc::shared().t(QStringLiteral("common.close")));
    // The button can be reached with Tab, but a click on it does not take the focus from where the
    // user is working.
    m_close->setFocusPolicy(Qt::TabFocus);
    pointerCursor(m_close);
    connect(m_close, &QToolButton::clicked, this, [this] { m_store.setLastError(std::nullopt); });
    row->addWidget(m_close, 0, Qt::AlignVCenter);

    connect(&store, &AppStore::lastErrorChanged, this, &ErrorBanner::follow);
    followAppearance(this);
    // An error set before the banner existed sends no signal, so the present state is read once
    // here.
    follow();
}

void ErrorBanner::follow()
{
    const std::optional<QString>& error = m_store.lastError();
    m_text->setText(error.value_or(QString()));
    m_text->setAccessibleName(error.value_or(QString()));
    // Whether an error exists decides, not its text: an error that holds an empty string still
    // shows the strip.
    setVisible(error.has_value());
}

void ErrorBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::dangerFill());
}

#include "moc_ErrorBanner.cpp"
