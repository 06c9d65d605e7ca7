/*
 * Builds three display-only pieces of the design screens: the waiting view, a titled frame column
 * and the empty-preview symbol. The waiting view chooses its explanation once, from the route
 * given at construction, while its badge stays empty until a show event fills it. The column holds
 * at most one content widget, which sits in the layout of its frame. Its constructor and later
 * callers swap that widget through the same method.
 */
#include "design/views/DesignProgressView.h"

#include "ai/AIProviderStore.h"
#include "design/views/DesignTexts.h"
#include "design/views/DesignWidgets.h"
#include "ui/BusySpinner.h"
#include "ui/Theme.h"
#include "ui/ThemeFollower.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

using namespace DesignWidgets;
using namespace SymbolLiterals;

DesignProgressView::DesignProgressView(BrandDesignRules::Route route, QWidget* parent)
    : QWidget(parent)
    , m_badge(caption(QString(), 10, 1.6))
    , m_explanation(plainLabel((route == BrandDesignRules::Route::websiteScan ? DesignTexts::designingWebsite
                                                                              : DesignTexts::designingUpload)
                                   .toString(),
                               11, QFont::Normal, Theme::textMuted, true))
{
    m_explanation->setAlignment(Qt::AlignHCenter);
    m_explanation->setMaximumWidth(380);
    QLabel* note = caption(DesignTexts::designingNote.toString(), 10, 1.0, Theme::textFaint);
    // caption() makes its labels Black, so this lighter font has to be set after it returns.
    note->setFont(Theme::systemFont(10, QFont::DemiBold));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(40, 40, 40, 40);
    column->setSpacing(18);
    // This stretch and the equal one at the end share the spare height, which keeps the group
    // centred vertically.
    column->addStretch(1);
    column->addWidget(new BusySpinner(32), 0, Qt::AlignHCenter);
    column->addWidget(m_badge, 0, Qt::AlignHCenter);
    column->addWidget(
        plainLabel(DesignTexts::designingTitle.toString(), 16, QFont::Black, Theme::textPrimary), 0,
        Qt::AlignHCenter);
    column->addWidget(m_explanation, 0, Qt::AlignHCenter);
    column->addSpacing(4);
    column->addWidget(note, 0, Qt::AlignHCenter);
    column->addStretch(1);
    followAppearance(this);
}

void DesignProgressView::showEvent(QShowEvent* event)
{
    // The badge follows the provider setting of the moment it is shown.
    m_badge->setText(AIProviderStore::shared().invoiceDesignerBadge());
    QWidget::showEvent(event);
}

void DesignProgressView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The gradient runs over the current height and the colours are read at each paint, so a
    // resize or a change of look needs only a repaint.
    QLinearGradient gradient(QPointF(0, 0), QPointF(0, height()));
    gradient.setColorAt(0, Theme::surfaceWarm());
    gradient.setColorAt(1, Theme::surfaceRecessed());
    painter.fillRect(rect(), gradient);
}

// m_content starts as null so that the first setContent() compares against and deletes a defined
// value.
PaneColumn::PaneColumn(const QString& title, QWidget* content, QWidget* parent)
    : QWidget(parent), m_title(caption(title, 10, 1.2)), m_frame(new PanelFrame), m_content(nullptr)
{
    // The content sits inside the hairline, cut at the frame's corners.
    auto* frameColumn = new QVBoxLayout(m_frame);
    frameColumn->setContentsMargins(1, 1, 1, 1);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(m_title);
    column->addWidget(m_frame, 1);
    // Has to come after the frame got its layout, because setContent() adds the widget through
    // m_frame->layout().
    setContent(content);
}

void PaneColumn::setTitle(const QString& title)
{
    m_title->setText(title);
}

void PaneColumn::setContent(QWidget* content)
{
    // Without this return, passing the widget already shown would delete it and then add the
    // dangling pointer again.
    if (m_content == content)
        return;
    // The old widget is destroyed at once and leaves the layout with that, so callers must not
    // keep a pointer to it. A null `content` leaves the frame empty.
    delete m_content;
    m_content = content;
    if (content)
        m_frame->layout()->addWidget(content);
}

PreviewPlaceholder::PreviewPlaceholder(QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->addStretch(1);
    column->addWidget(new SymbolView("doc.text"_sym, 24, Theme::textFaint), 0, Qt::AlignHCenter);
    column->addWidget(
        plainLabel(DesignTexts::placeholderCaption.toString(), 11, QFont::Normal, Theme::textFaint), 0,
        Qt::AlignHCenter);
    column->addStretch(1);
}

#include "moc_DesignProgressView.cpp"
