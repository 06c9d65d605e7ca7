/*
 * Builds the notice from a lock symbol, a title, a wrapped body and a self-painted link button,
 * and places that row bare or inside a card. A click on the link runs allow(), which disables the
 * link, waits for the consent store's answer and then enables it again, calling the owner's
 * callback on a yes. The texts are looked up once, at construction, in the language current at
 * that moment.
 */
#include "ai/views/AIOffNotice.h"

#include "ai/AIConsentStore.h"
#include "text/FeatureTexts.h"
#include "text/Loc.h"
#include "ui/Card.h"
#include "ui/PointerCursor.h"
#include "ui/SymbolView.h"
#include "ui/Theme.h"
#include "ui/ThemeFollower.h"
#include "ui/ThemedText.h"

#include <QCoro/QCoroTask>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace SymbolLiterals;

namespace {

QString aiOffNoticeText(const QString& key)
{
    return consentText(key, Loc::currentCode());
}

QFont linkFont()
{
    QFont font = Theme::systemFont(12, QFont::Bold);
    font.setUnderline(true);
    return font;
}

} // namespace

AIAllowLink::AIAllowLink(const QString& text, QWidget* parent) : QAbstractButton(parent)
{
    setText(text);
    setAccessibleName(text);
    setFont(linkFont());
    setFocusPolicy(Qt::StrongFocus);
    pointerCursor(this);
    followAppearance(this);
}

// The extra 4 and 2 pixels are the margins that paintEvent() takes off again: 2 on the left and
// right, 1 above and below. A text 60 wide in a font 15 high thus asks for 64 by 17; change both
// places together.
QSize AIAllowLink::sizeHint() const
{
    const QFontMetrics metrics(font());
    return QSize(metrics.horizontalAdvance(text()) + 4, metrics.height() + 2);
}

void AIAllowLink::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(isEnabled() ? Theme::primaryDeep() : Theme::primaryDeep.withOpacity(0.45));
    painter.drawText(rect().adjusted(2, 1, -2, -1), Qt::AlignLeft | Qt::AlignVCenter, text());
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}

AIOffNotice::AIOffNotice(bool compact, std::function<void()> onAllowed, QWidget* parent)
    : AIOffNotice(compact, std::move(onAllowed), AIConsentStore::shared(), parent)
{}

// The store is held by reference, so it must outlive the notice. The labels and the link start
// without a parent and get one when their column joins the row's layout.
AIOffNotice::AIOffNotice(bool compact, std::function<void()> onAllowed, AIConsentStore& store,
                         QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_onAllowed(std::move(onAllowed))
    , m_compact(compact)
    , m_title(new QLabel(aiOffNoticeText(u"aiConsentOffTitle"_s)))
    , m_body(new QLabel(aiOffNoticeText(u"aiConsentOffBody"_s)))
    , m_allow(new AIAllowLink(aiOffNoticeText(u"aiConsentAllow"_s)))
{
    auto* row = new QWidget;
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(12);
    auto* lock = new SymbolView("lock.fill"_sym, 13, Theme::primaryDeep);
    lock->setContentsMargins(0, 1, 0, 0);
    rowLayout->addWidget(lock, 0, Qt::AlignTop);

    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    m_title->setTextFormat(Qt::PlainText);
    applyTextStyle(m_title, Theme::systemFont(13, QFont::ExtraBold), Theme::textPrimary);
    m_body->setTextFormat(Qt::PlainText);
    m_body->setWordWrap(true);
    applyTextStyle(m_body, Theme::systemFont(12), Theme::textMuted);
    column->addWidget(m_title);
    column->addWidget(m_body);
    column->addSpacing(2);
    column->addWidget(m_allow, 0, Qt::AlignLeft);
    column->addStretch(1);
    rowLayout->addLayout(column, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (compact)
        layout->addWidget(row);
    else
        layout->addWidget(new Card(row, true));

    setAccessibleName(m_title->text());
    connect(m_allow, &QAbstractButton::clicked, this, &AIOffNotice::allow);
}

void AIOffNotice::allow()
{
    m_asking = true;
    m_allow->setEnabled(false);
    // The answer may come after the notice is gone, so the callback holds a guarded pointer and
    // does nothing once that is null.
    QPointer<AIOffNotice> self(this);
    QCoro::connect(m_store.ensure(this), this, [self](bool allowed) {
        if (!self)
            return;
        // The state is restored before the owner's callback, which therefore finds isAsking()
        // false and the link enabled.
        self->m_asking = false;
        self->m_allow->setEnabled(true);
        if (allowed && self->m_onAllowed)
            self->m_onAllowed();
    });
}

#include "moc_AIOffNotice.cpp"
