/*
 * Builds the consent question as one fixed-size widget and passes each answer to a callback. The
 * constructor does nearly all the work: it creates the texts, stacks badge, title, card and
 * buttons in nested layouts, connects the answers, and fixes the height last, once everything that
 * affects it is in place. The small classes above it paint the badge, card and divider. Badge and
 * sheet share the drawing: the badge paints its own disc, and the sheet asks it for its outline to
 * paint the shadow.
 */
#include "ai/views/AIConsentSheet.h"

#include "platform/icons/Symbols.h"
#include "text/FeatureTexts.h"
#include "text/Loc.h"
#include "ui/ButtonStyles.h"
#include "ui/Painting.h"
#include "ui/SymbolView.h"
#include "ui/Theme.h"
#include "ui/ThemeFollower.h"
#include "ui/ThemedText.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace SymbolLiterals;

namespace {

QString text(const QString& key)
{
    return consentText(key, Loc::currentCode());
}

// The title, announced as a heading.
class HeadingLabel : public QLabel
{
    Q_OBJECT

public:
    using QLabel::QLabel;
};

// Qt calls this with the class name from the meta-object, which is why HeadingLabel needs
// Q_OBJECT; without it the name would be QLabel. Returning null leaves other widgets to the
// remaining factories.
QAccessibleInterface* headingInterface(const QString& className, QObject* object)
{
    if (className == u"HeadingLabel"_s && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Heading);
    return nullptr;
}

// The round orange badge with the sparkles. Its shadow reaches beyond the
// badge, so the sheet paints it (badgeShadow) on its own background.
class SparkleBadge : public QWidget
{
public:
    SparkleBadge() { setFixedSize(int(diameter), int(diameter)); }

    // The outline in the parent's coordinates, from geometry(), whereas paintEvent draws in the
    // badge's own, from rect(). It fits the sheet's painter only while the badge is a direct child
    // of the sheet and has been laid out.
    QPainterPath shape() const
    {
        QPainterPath circle;
        circle.addEllipse(QRectF(geometry()));
        return circle;
    }

    static constexpr qreal diameter = 46;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF circle(rect());
        QPainterPath shape;
        shape.addEllipse(circle);
        QLinearGradient gradient(circle.topLeft(), circle.bottomRight());
        gradient.setColorAt(0, Theme::splashTop());
        gradient.setColorAt(1, Theme::splashBottom());
        painter.fillPath(shape, gradient);
        const qreal glyph = 19;
        Symbols::paint(painter, "sparkles"_sym,
                       QRectF(circle.center() - QPointF(glyph / 2, glyph / 2), QSizeF(glyph, glyph)),
                       Qt::white);
    }
};

// The rounded warm card that holds the five explanations.
class ExplanationCard : public QWidget
{
public:
    ExplanationCard() { followAppearance(this); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The inset of half a pixel keeps the border, 1 wide and centred on the path, inside the
        // widget instead of losing its outer half.
        const QPainterPath shape =
            Painting::continuousRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12);
        painter.fillPath(shape, Theme::surfaceWarm());
        painter.setPen(QPen(Theme::divider(), 1));
        painter.drawPath(shape);
    }
};

class Divider : public QWidget
{
public:
    Divider()
    {
        setFixedHeight(1);
        followAppearance(this);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Theme::divider()); }
};

// The label has no parent yet; the layout it is added to hands it to a widget, which then owns it.
// Plain text is set because QLabel would otherwise guess and could read markup in a text.
QLabel* wrappingLabel(const QString& content, qreal size, const ThemeColor& color)
{
    auto* label = new QLabel(content);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    applyTextStyle(label, Theme::systemFont(size), color);
    return label;
}

QWidget* explanationRow(SymbolName symbol, const QString& key)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(11);
    auto* icon = new SymbolView(symbol, 13, Theme::primary);
    // One width for every symbol, so the texts of all rows start at the same left edge.
    icon->setFixedWidth(18);
    icon->setContentsMargins(0, 1, 0, 0);
    layout->addWidget(icon, 0, Qt::AlignTop);
    QLabel* label = wrappingLabel(text(key), 12.5, Theme::textPrimary);
    layout->addWidget(label, 1, Qt::AlignTop);
    return row;
}

} // namespace

// The title, buttons and badge start without a parent. They become children of the sheet once
// their layouts are joined to the outer one, and are deleted with it.
AIConsentSheet::AIConsentSheet(std::function<void(AIConsentChoice)> onAnswer, QWidget* parent)
    : QWidget(parent)
    , m_onAnswer(std::move(onAnswer))
    , m_title(new HeadingLabel(text(u"aiConsentTitle"_s)))
    , m_notNow(new QPushButton(text(u"aiConsentNotNow"_s)))
    , m_allow(new QPushButton(text(u"aiConsentAllow"_s)))
    , m_badge(new SparkleBadge)
{
    // The static runs the installation once per process, however many sheets are built. It stands
    // before the title gets its accessible name, so the factory is in place when an interface is
    // first asked for.
    static const bool headingsAnnounced = [] {
        QAccessible::installFactory(headingInterface);
        return true;
    }();
    Q_UNUSED(headingsAnnounced);

    setFixedWidth(sheetWidth);
    setAccessibleName(m_title->text());
    followAppearance(this);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // This layout belongs to no widget until addLayout below; only then do the badge, title and
    // texts move into the sheet. Nested layouts add no widget in between, so the badge's geometry
    // is in sheet coordinates.
    auto* content = new QVBoxLayout;
    content->setContentsMargins(24, 24, 24, 24);
    content->setSpacing(14);
    content->addWidget(m_badge, 0, Qt::AlignLeft);

    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(true);
    m_title->setAccessibleName(m_title->text());
    QFont titleFont = Theme::systemFont(20, QFont::ExtraBold);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.3);
    applyTextStyle(m_title, titleFont, Theme::textPrimary);
    content->addWidget(m_title);
    content->addWidget(wrappingLabel(text(u"aiConsentIntro"_s), 13, Theme::textMuted));

    auto* card = new ExplanationCard;
    // Built on the card itself, so the rows become the card's children and are laid over its
    // painted background.
    auto* rows = new QVBoxLayout(card);
    rows->setContentsMargins(14, 14, 14, 14);
    rows->setSpacing(12);
    rows->addWidget(explanationRow("waveform"_sym, u"aiConsentSpeech"_s));
    rows->addWidget(explanationRow("sparkles"_sym, u"aiConsentClaude"_s));
    rows->addWidget(explanationRow("key.fill"_sym, u"aiConsentOwnKey"_s));
    rows->addWidget(explanationRow("doc.text"_sym, u"aiConsentWhat"_s));
    rows->addWidget(explanationRow("lock.shield"_sym, u"aiConsentTraining"_s));
    content->addWidget(card);
    content->addWidget(wrappingLabel(text(u"aiConsentFoot"_s), 12, Theme::textMuted));
    outer->addLayout(content);

    outer->addWidget(new Divider);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(20, 14, 20, 14);
    buttons->setSpacing(10);
    buttons->addStretch(1);
    GhostButtonStyle::apply(m_notNow);
    PrimaryButtonStyle::apply(m_allow);
    // In a QDialog, push buttons are auto-default and Enter presses one of them. With both
    // settings off Enter gives no answer, while Tab still reaches the buttons and Space presses
    // the focused one.
    for (QPushButton* button : {m_notNow, m_allow}) {
        button->setAccessibleName(button->text());
        button->setAutoDefault(false);
        button->setDefault(false);
        button->setFocusPolicy(Qt::StrongFocus);
        buttons->addWidget(button);
    }
    outer->addLayout(buttons);

    // The callback is called without a check, so the sheet must be given a callable one. It runs
    // inside the click.
    connect(m_notNow, &QPushButton::clicked, this, [this] { m_onAnswer(AIConsentChoice::notNow); });
    connect(m_allow, &QPushButton::clicked, this, [this] { m_onAnswer(AIConsentChoice::allow); });
    // Works while the focus is on the sheet or anything in it. Going through click() makes Escape
    // take the same path as the button, so there is one place that reports Not now.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, m_notNow, &QPushButton::click);

    // The wrapped texts decide the height at the sheet's one width.
    setFixedHeight(heightForWidth(sheetWidth));
}

// A parent paints before its children, so the shadow lies on the background and under the badge.
// The badge could not paint it itself, as a child's painting is clipped to its own rectangle.
void AIConsentSheet::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), Theme::surface());
    // The cast holds because the constructor always stores a SparkleBadge here; the header knows
    // it only as a QWidget, since the class is local to the source.
    Painting::paintShadow(painter, static_cast<SparkleBadge*>(m_badge)->shape(),
                          Theme::primary.withOpacity(0.35), 10, QPointF(0, 4));
}

#include "AIConsentSheet.moc"
#include "moc_AIConsentSheet.cpp"
