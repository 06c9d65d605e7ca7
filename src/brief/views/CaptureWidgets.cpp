/*
 * Builds small widgets and fills them with plain text, themed fonts and symbols for a caller to
 * place in a layout. Most builders go through plainLabel(), so text is shown literally, and
 * colours that must follow the theme are set inside followAppearance() callbacks. Widgets come
 * back without a parent: the layout or parent the caller puts them in takes them over. clear() is
 * the counterpart, emptying such a layout before it is filled again.
 */
#include "brief/views/CaptureWidgets.h"

#include "meetings/MeetingRecorder.h"
#include "text/Loc.h"
#include "text/RecorderTexts.h"
#include "ui/ButtonStyles.h"
#include "ui/Card.h"
#include "ui/SymbolView.h"
#include "ui/ThemeFollower.h"
#include "ui/ThemedText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace SymbolLiterals;

namespace CaptureWidgets {

QLabel* plainLabel(const QString& text, const QFont& font, const ThemeColor& color, bool wrap)
{
    auto* label = new QLabel(text);
    // QLabel guesses the format by default, so a title such as "<b>Plan</b>" would otherwise show
    // as a bold word instead of the characters typed.
    label->setTextFormat(Qt::PlainText);
    applyTextStyle(label, font, color);
    label->setWordWrap(wrap);
    return label;
}

QLabel* caption(const QString& text)
{
    return plainLabel(text.toUpper(), Theme::systemFont(11, QFont::DemiBold), Theme::textMuted);
}

QLabel* countBadge(const QString& text)
{
    QLabel* badge = plainLabel(text, Theme::systemFont(10, QFont::Bold), Theme::textMuted);
    badge->setContentsMargins(6, 1, 6, 1);
    // The fixed policy keeps the pill at the size of its text; a row with room to spare would
    // otherwise stretch it.
    badge->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The style sheet holds the colour as a fixed name, so it has to be written again when the
    // appearance changes.
    followAppearance(badge, [badge] {
        badge->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 8px; }")
                                 .arg(Theme::surfaceRecessed().name()));
    });
    return badge;
}

QPushButton* ghostButton(const QString& text, SymbolName symbol)
{
    auto* button = new QPushButton(text);
    GhostButtonStyle::apply(button);
    button->setAccessibleName(text);
    followAppearance(button,
                     [button, symbol] { button->setIcon(Symbols::icon(symbol, Theme::textPrimary())); });
    return button;
}

QWidget* warningBanner(const QString& text, const QString& name)
{
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(new SymbolView("exclamationmark.triangle.fill"_sym, 13, Theme::accent));
    QLabel* label = plainLabel(text, Theme::systemFont(11), Theme::textPrimary, true);
    label->setAccessibleName(name);
    row->addWidget(label, 1);
    auto* card = new Card(content, true);
    card->setAccessibleName(name);
    return card;
}

void warmGround(QWidget* sheet, QWidget* content)
{
    followAppearance(sheet, [sheet, content] {
        // Starts from the sheet's current palette so that only the Window colour changes and the
        // other roles stay as they are.
        QPalette ground = sheet->palette();
        ground.setColor(QPalette::Window, Theme::surfaceWarm());
        sheet->setPalette(ground);
        content->setPalette(ground);
        // A plain widget does not paint its Window colour by itself; without this the palette set
        // above would not show on the content.
        content->setAutoFillBackground(true);
    });
}

QWidget* noticeCard(SymbolName symbol, const QString& title, const QString& text)
{
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(new SymbolView(symbol, 16, Theme::accent), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(plainLabel(title, Theme::systemFont(12, QFont::DemiBold), Theme::textPrimary, true));
    texts->addWidget(plainLabel(text, Theme::systemFont(11), Theme::textMuted, true));
    row->addLayout(texts, 1);
    return new Card(content, true);
}

QWidget* keptAudioButtons(MeetingRecorder& recorder)
{
    // The language is read once, so the two captions keep it until the row is built again.
    const QString lang = Loc::currentCode();
    auto* buttons = new QWidget;
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addStretch(1);
    QPushButton* retry =
        ghostButton(recorderText(QStringLiteral("retryTranscription"), lang), "arrow.clockwise"_sym);
    QObject::connect(retry, &QPushButton::clicked, &recorder, &MeetingRecorder::retryTranscription);
    row->addWidget(retry);
    QPushButton* discard = ghostButton(recorderText(QStringLiteral("discardAudio"), lang), "trash"_sym);
    QObject::connect(discard, &QPushButton::clicked, &recorder, &MeetingRecorder::discardAudio);
    row->addWidget(discard);
    return buttons;
}

void clear(QLayout* layout)
{
    // takeAt() unlinks the item but destroys nothing, so each item is deleted below. Deleting an
    // item leaves its widget alive, which is why widgets are hidden at once and then handed to
    // deleteLater().
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        } else if (QLayout* inner = item->layout()) {
            // The inner layout is its own item and is deleted below. Its widgets would outlive it,
            // still visible, if they were not cleared first.
            clear(inner);
        }
        delete item;
    }
}

} // namespace CaptureWidgets
