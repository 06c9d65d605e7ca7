#include "summaries/views/SummarySheet.h"

#include "accounts/views/AuthBackdrop.h"
#include "ui/ButtonStyles.h"
#include "ui/SheetChrome.h"
#include "ui/Theme.h"
#include "ui/ThemeFollower.h"

#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

using namespace SymbolLiterals;

namespace SummarySheet {

QVBoxLayout* frame(QDialog* sheet, QSize size, SymbolName symbol, const QString& title,
                   const QString& heroText, int heroTextWidth)
{
    sheet->setFixedSize(size);
    sheet->setWindowTitle(title);
    sheet->setAccessibleName(title);
    auto* outer = new QVBoxLayout(sheet);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    QPushButton* close = nullptr;
    outer->addWidget(SheetChrome::header(symbol, title, {}, &close));
    QObject::connect(close, &QPushButton::clicked, sheet, &QDialog::reject);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(13);
    QLabel* subtitle = SheetChrome::text(heroText, Theme::systemFont(12.5), Theme::textMuted, true);
    subtitle->setAlignment(Qt::AlignHCenter);
    column->addWidget(SheetChrome::hero(symbol, title, subtitle, heroTextWidth));
    outer->addWidget(SheetChrome::scrollBody(content), 1);
    AuthBackdrop::install(content);
    followAppearance(content, [content] {
        QPalette ground = content->palette();
        ground.setColor(QPalette::Window, Theme::surfaceWarm());
        content->setPalette(ground);
        content->setAutoFillBackground(true);
    });
    return column;
}

QWidget* cardTitleWithButton(SymbolName symbol, const QString& title, QWidget* spinner, QPushButton* button)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    layout->addWidget(SheetChrome::cardTitle(symbol, title), 1);
    if (spinner)
        layout->addWidget(spinner);
    layout->addWidget(button);
    return row;
}

} // namespace SummarySheet

DraftingSpinner::DraftingSpinner(QWidget* parent) : QWidget(parent), m_turn(new QTimer(this))
{
    setFixedSize(12, 12);
    m_turn->setInterval(80);
    connect(m_turn, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + 30) % 360;
        update();
    });
}

void DraftingSpinner::showEvent(QShowEvent*)
{
    m_turn->start();
}

void DraftingSpinner::hideEvent(QHideEvent*)
{
    m_turn->stop();
}

void DraftingSpinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Theme::primary(), 1.5, Qt::SolidLine, Qt::RoundCap));
    painter.drawArc(QRectF(rect()).adjusted(1, 1, -1, -1), -m_angle * 16, 270 * 16);
}

CopyButton::CopyButton(QString copyText, QString copiedText, QWidget* parent)
    : QPushButton(parent), m_copyText(std::move(copyText)), m_copiedText(std::move(copiedText))
{
    PrimaryButtonStyle::apply(this);
    setCopied(false);
    connect(this, &QPushButton::clicked, this, &CopyButton::copy);
}

void CopyButton::copy()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(m_textToCopy);
    setCopied(true);
    QTimer::singleShot(copiedMilliseconds, this, [this] { setCopied(false); });
}

void CopyButton::setCopied(bool copied)
{
    m_copied = copied;
    setText(copied ? m_copiedText : m_copyText);
    setAccessibleName(text());
    setIcon(Symbols::icon(copied ? "checkmark"_sym : "doc.on.doc"_sym, Qt::white));
}
